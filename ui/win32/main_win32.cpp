// Kestrum's desktop program on Windows: the main dialog and everything it starts.
#include "ui/kestrum_app.h"
#include "ui/win32/window_handle.h"
// These need windows.h first.
#include <objbase.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The progress bar and the other common controls, in the look the manifest asks for.
  INITCOMMONCONTROLSEX controls = {};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&controls);
  // The shell's folder browser needs a single-threaded apartment.
  const bool apartment = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  CKestrumApp app;
  app.InitInstance();
  if (apartment) CoUninitialize();
  return 0;
}
