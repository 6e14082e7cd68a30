// Children on Windows: CreateProcessW with the write ends of two anonymous pipes as its standard
// output and standard error and NUL as its input. The handles are inheritable only for the
// moment of the start, and this side's copies of the write ends are closed at once, so that a
// read ends when the child does. The child starts suspended and runs only once it is in its job,
// whose one handle (never inherited) this process holds: when the process ends, however it ends,
// the system closes that handle and ends the child.
#include <windows.h>

#include "platform/child_program.h"
#include "platform/text.h"
#include "platform/win32/process_win32.h"

namespace {

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

void CloseIfOpen(intptr_t* handle) {
  if (*handle != -1) CloseHandle(AsHandle(*handle));
  *handle = -1;
}

// A job that ends every process in it when its last handle is closed; null on failure.
HANDLE MakeJobThatEndsWithUs() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    const DWORD error = GetLastError();
    CloseHandle(job);
    SetLastError(error);
    return nullptr;
  }
  return job;
}

// Puts the suspended `child` into `job` and lets it run. Returns 0 or the error, the child then
// ended.
DWORD RunInJob(HANDLE job, const PROCESS_INFORMATION& child) {
  DWORD error = 0;
  if (!AssignProcessToJobObject(job, child.hProcess) ||
      ResumeThread(child.hThread) == static_cast<DWORD>(-1)) {
    error = GetLastError();
    TerminateProcess(child.hProcess, 1);
    WaitForSingleObject(child.hProcess, INFINITE);
  }
  return error;
}

}  // namespace

ChildProgram::~ChildProgram() {
  for (intptr_t& pipe : pipes_) CloseIfOpen(&pipe);
  if (process_ != -1) {
    int ignored;  // nobody asked how it ended
    if (!waited_) (void)Wait(&ignored);
    CloseHandle(AsHandle(process_));
  }
  CloseIfOpen(&job_);  // the child has ended: closing ends nothing more
}

unsigned ChildProgram::Start(const std::string& program,
                             const std::vector<std::string>& arguments) {
  const std::wstring path = WideFromUtf8(program);
  std::wstring commandLine = CommandLineArgument(path) + L" " + CommandLineOf(arguments);
  const HANDLE job = MakeJobThatEndsWithUs();
  if (job == nullptr) return GetLastError();
  job_ = reinterpret_cast<intptr_t>(job);
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  HANDLE reads[2] = {}, writes[2] = {};
  for (int i = 0; i < 2; ++i) {
    if (!CreatePipe(&reads[i], &writes[i], &inheritable, 0) ||
        !SetHandleInformation(reads[i], HANDLE_FLAG_INHERIT, 0)) {
      const DWORD error = GetLastError();
      for (HANDLE handle : {reads[0], writes[0], reads[1], writes[1]}) {
        if (handle != nullptr) CloseHandle(handle);
      }
      return error;
    }
  }
  const HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inheritable, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = writes[0];
  startup.hStdError = writes[1];
  PROCESS_INFORMATION child = {};
  const BOOL started = CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      CREATE_SUSPENDED, nullptr, nullptr, &startup, &child);
  const DWORD error = started ? RunInJob(job, child) : GetLastError();
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  CloseHandle(writes[0]);
  CloseHandle(writes[1]);
  if (started) CloseHandle(child.hThread);
  if (error != 0) {
    if (started) CloseHandle(child.hProcess);
    CloseHandle(reads[0]);
    CloseHandle(reads[1]);
    return error;
  }
  process_ = reinterpret_cast<intptr_t>(child.hProcess);
  pipes_[0] = reinterpret_cast<intptr_t>(reads[0]);
  pipes_[1] = reinterpret_cast<intptr_t>(reads[1]);
  return 0;
}

unsigned ChildProgram::Read(ChildStream stream, std::string* bytes) {
  char buffer[4096];
  DWORD got = 0;
  if (!ReadFile(AsHandle(pipes_[static_cast<int>(stream)]), buffer, sizeof buffer, &got, nullptr)) {
    const DWORD error = GetLastError();
    if (error != ERROR_BROKEN_PIPE) return error;  // a broken pipe: the child closed its end
    got = 0;
  }
  bytes->assign(buffer, got);
  return 0;
}

void ChildProgram::RequestStop() {}

unsigned ChildProgram::Wait(int* status) {
  waited_ = true;
  return WaitForExit(AsHandle(process_), status);
}

std::string OwnProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return "";
    if (length < path.size()) return Utf8FromWide(path.substr(0, length).c_str());
    path.resize(2 * path.size());
  }
}
