#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/path.h"
#include "platform/text.h"
#include "platform/win32/command_line_win32.h"
#include "tests/support/child_process.h"

namespace {

class Handle {
 public:
  explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
  ~Handle() { Reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  HANDLE* out() { return &handle_; }
  void Reset() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_;
};

// A pipe whose writing end the child inherits.
struct Pipe {
  Pipe() {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(read.out(), write.out(), &inherit, 0)) throw std::runtime_error("CreatePipe");
    SetHandleInformation(read.get(), HANDLE_FLAG_INHERIT, 0);
  }
  Handle read, write;
};

void Drain(HANDLE pipe, std::string* into) {
  char buffer[4096];
  DWORD got;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) into->append(buffer, got);
}

}  // namespace

ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments, bool,
                     const std::function<void(ChildId)>& whileRunning,
                     const std::optional<UserIds>&) {
  const std::wstring path = FileSystemPath(WideFromUtf8(program).c_str()).make_preferred();
  std::wstring commandLine = CommandLineArgument(path);
  for (const std::string& argument : arguments)
    commandLine += L" " + CommandLineArgument(WideFromUtf8(argument));

  // The console's events reach the processes attached to it: the child shares this process's
  // own console, made anew once, since one inherited from a Unix terminal under Wine passes
  // no events on.
  static const bool consoleMade = [] {
    FreeConsole();
    return AllocConsole() != 0;
  }();
  (void)consoleMade;
  Pipe out, err;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  Handle empty(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           OPEN_EXISTING, 0, nullptr));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = empty.get();
  startup.hStdOutput = out.write.get();
  startup.hStdError = err.write.get();
  // Wine once failed to start a program while the machine was busy: a few attempts, each
  // failure noted, before the test fails.
  PROCESS_INFORMATION process = {};
  for (int attempt = 1;; ++attempt) {
    if (CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       nullptr, &startup, &process)) {
      break;
    }
    const std::string why = "cannot start " + program + ": error " + std::to_string(GetLastError());
    if (attempt == 3) throw std::runtime_error(why);
    std::fprintf(stderr, "%s, trying again\n", why.c_str());
    Sleep(500);
  }
  Handle child(process.hProcess);
  CloseHandle(process.hThread);
  out.write.Reset();
  err.write.Reset();

  ChildResult result{};
  std::thread errors(Drain, err.read.get(), &result.err);
  if (whileRunning) whileRunning(process.dwProcessId);
  Drain(out.read.get(), &result.out);
  errors.join();
  WaitForSingleObject(child.get(), INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(child.get(), &status);
  result.status = static_cast<int>(status);
  return result;
}

std::string WhyNoTerminal() {
  return "a console is no stream of bytes that a test could read what was drawn from";
}

// Ctrl-C reaches every process of the console, as when the user presses it: this one lets it
// pass. (Ctrl-Break can be sent to a child's own process group, but Wine delivers it to none.)
void InterruptChild(ChildId) {
  SetConsoleCtrlHandler(nullptr, TRUE);
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
}

void KillChild(ChildId child) {
  Handle process(OpenProcess(PROCESS_TERMINATE, FALSE, child));
  if (process.get() != nullptr) TerminateProcess(process.get(), 1);
}
