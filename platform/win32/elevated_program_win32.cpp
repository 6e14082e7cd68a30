// ShellExecuteExW with the "runas" verb: the system asks the user to consent (or for an
// administrator's password) and starts the program elevated, its console hidden. The process
// handle it hands back allows waiting and reading the exit code, which is all this side needs.
#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include "platform/child_program.h"
#include "platform/elevated_program.h"
#include "platform/text.h"
#include "platform/win32/process_win32.h"

ElevatedProgram::~ElevatedProgram() {
  if (process_ == -1) return;
  int ignored;  // nobody asked how it ended
  if (!waited_) (void)Wait(&ignored);
  CloseHandle(reinterpret_cast<HANDLE>(process_));
}

unsigned ElevatedProgram::Start(const std::string& program,
                                const std::vector<std::string>& arguments) {
  const std::wstring path = WideFromUtf8(program);
  const std::wstring parameters = CommandLineOf(arguments);
  // The shell may hand the start to extensions that need COM on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  SHELLEXECUTEINFOW start = {};
  start.cbSize = sizeof start;
  start.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  start.lpVerb = L"runas";
  start.lpFile = path.c_str();
  start.lpParameters = parameters.c_str();
  start.nShow = SW_HIDE;
  const bool started = ShellExecuteExW(&start);
  const DWORD error = started ? 0 : GetLastError();
  if (SUCCEEDED(com)) CoUninitialize();
  if (!started) return error;
  if (start.hProcess == nullptr) return ERROR_INVALID_HANDLE;  // handed to a running program
  process_ = reinterpret_cast<intptr_t>(start.hProcess);
  return 0;
}

unsigned ElevatedProgram::Wait(int* status) {
  waited_ = true;
  return WaitForExit(reinterpret_cast<HANDLE>(process_), status);
}

bool MayOpenDevicesItself() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  const bool elevated =
      GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
      elevation.TokenIsElevated != 0;
  CloseHandle(token);
  return elevated;
}

std::string ProgramBesideThisOne(const std::string& name) {
  const std::string own = OwnProgramPath();
  const size_t separator = own.find_last_of("\\/");
  return separator == std::string::npos ? name + ".exe"
                                        : own.substr(0, separator + 1) + name + ".exe";
}
