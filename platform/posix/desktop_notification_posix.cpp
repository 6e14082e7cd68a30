/*
 * Asks the desktop's notification server, over the user's session bus, to show one notification,
 * and reports only whether the call succeeded.
 */
#include <systemd/sd-bus.h>

#include <string>

#include "platform/desktop_notification.h"
#include "platform/text.h"

bool ShowDesktopNotification(const wchar_t* application, const wchar_t* summary,
                             const wchar_t* body) {
  sd_bus* bus = nullptr;
  // Returns false where no user bus can be opened.
  if (sd_bus_open_user(&bus) < 0) return false;
  const std::string name = ValidUtf8FromWide(application);
  const std::string title = ValidUtf8FromWide(summary);
  const std::string text = ValidUtf8FromWide(body);
  sd_bus_error error = SD_BUS_ERROR_NULL;
  // No actions, no hints, the server's own timeout; the icon by the name the program installs.
  const bool shown =
      sd_bus_call_method(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                         "org.freedesktop.Notifications", "Notify", &error, nullptr,
                         "susssasa{sv}i", name.c_str(), 0u, "kestrum", title.c_str(),
                         text.c_str(), 0, 0, -1) >= 0;
  sd_bus_error_free(&error);
  // Flushes any queued message before dropping the connection, which serves this one call alone.
  sd_bus_flush_close_unref(bus);
  return shown;
}
