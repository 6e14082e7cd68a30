/*
 * Captures a window's rectangle from the screen into a 24-bit bottom-up DIB and writes it as a BMP
 * file: file header, info header, then the padded rows. The GDI objects are released before the
 * file is opened, so a failed write leaves none behind.
 */
#include "tests/win32_ui/screenshot_win32.h"

#include <cstdio>
#include <vector>

bool SaveWindowAsBitmap(HWND window, const std::wstring& path) {
  RECT frame;
  if (!GetWindowRect(window, &frame)) return false;
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  // Copies from the screen rather than from the window, so anything covering the window lands in
  // the image too.
  const bool copied = BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
  // GDI requires that the bitmap not be selected into a device context when GetDIBits reads it, so
  // the old object goes back first.
  SelectObject(memory, previous);

  BITMAPINFOHEADER header = {};
  header.biSize = sizeof(header);
  header.biWidth = width;
  header.biHeight = height;  // rows from the bottom up, as BMP files keep them
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  // Each BMP row is padded to a multiple of four bytes: a window 101 pixels wide needs 303 bytes a
  // row, rounded up to 304.
  const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  std::vector<unsigned char> pixels(rowBytes * static_cast<size_t>(height));
  // GetDIBits returns how many lines it read, and anything short of the full height counts as
  // failure.
  const bool read =
      copied && GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                          reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS) == height;
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (!read) return false;

  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;  // "BM"
  // The pixels follow the two headers at once, since 24-bit BI_RGB has no colour table.
  file.bfOffBits = sizeof(file) + sizeof(header);
  file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
  std::FILE* out = _wfopen(path.c_str(), L"wb");
  if (out == nullptr) return false;
  bool written = std::fwrite(&file, sizeof(file), 1, out) == 1 &&
                 std::fwrite(&header, sizeof(header), 1, out) == 1 &&
                 std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
  // fclose runs even after a failed write, and its own failure also makes the result false.
  written = std::fclose(out) == 0 && written;
  return written;
}
