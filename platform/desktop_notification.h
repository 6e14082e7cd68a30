// A notification on the user's desktop, for the end of a run that the user is not looking at:
// on Linux through the freedesktop notification service on the session bus (sd-bus). Windows has
// no such service for a desktop program of this kind; there the taskbar button flashes instead
// (the dialog's DrawAttention). User-interface thread.
#pragma once

// Shows `summary` and `body` as the application `application`. Returns false where no
// notification service answers; the caller has nothing else to do then.
bool ShowDesktopNotification(const wchar_t* application, const wchar_t* summary,
                             const wchar_t* body);
