// A dialog template as the Win32 dialog manager takes it (an extended template in memory,
// DLGTEMPLATEEX with its items), made from the program's template data. Any thread.
#pragma once

#include <vector>

#include "resources/dialog_templates.h"
#include "ui/win32/window_handle.h"

// The typeface of every dialog: the system maps it to its dialog font, with the fonts it links
// for Chinese.
inline constexpr const wchar_t* kDialogTypeface = L"MS Shell Dlg";

// The template of `dialog`, ready for DialogBoxIndirectParamW. The memory is WORD-aligned, and
// every item starts on a DWORD boundary of it.
std::vector<WORD> BuildDialogTemplate(const DialogTemplate& dialog);
