/*
 * Desktop notifications are not shown on Windows: the call always returns false.
 */
#include "platform/desktop_notification.h"

bool ShowDesktopNotification(const wchar_t*, const wchar_t*, const wchar_t*) { return false; }
