#include <windows.h>

#include "platform/error_text.h"
#include "platform/text.h"

void SystemErrorText(unsigned code, wchar_t* buffer, size_t capacity) {
  wchar_t text[512];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                code, 0, text, static_cast<DWORD>(std::size(text)), nullptr);
  if (length == 0) {
    FormatText(buffer, capacity, L"Error %u", code);
    return;
  }
  // The system's texts end with a line break, which the engine adds where it wants one.
  while (length > 0 && (text[length - 1] == L'\n' || text[length - 1] == L'\r')) --length;
  text[length] = L'\0';
  CopyText(buffer, capacity, text);
}
