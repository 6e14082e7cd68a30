// The Windows headers as the Win32 backend includes them, and the handle behind a dialog's
// window, for the system dialogs that a dialog opens over itself. User-interface thread.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX  // std::min and std::max, not the headers' macros
#endif
#include <windows.h>
// These need windows.h first.
#include <commctrl.h>

class DialogWindow;

// The dialog's window handle while it is shown; null for null or a dialog not shown.
HWND WindowHandle(DialogWindow* window);
