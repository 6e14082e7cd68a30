// Screenshots of windows as the screen shows them, frame included, for the README. Any thread.
#pragma once

#include <string>

#include "ui/win32/window_handle.h"

// Writes what the screen shows of `window` to `path` as a 24-bit BMP file. Returns false when
// it cannot be captured or written.
bool SaveWindowAsBitmap(HWND window, const std::wstring& path);
