#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/console.h"

namespace {

std::atomic<void (*)(bool)> stopHandler{nullptr};

// The terminal's line discipline signals its foreground job as the kernel (SI_KERNEL); a
// process's kill() or a closed pipe does not.
void OnSignal(int, siginfo_t* info, void*) {
  if (void (*handler)(bool) = stopHandler.load()) handler(info->si_code == SI_KERNEL);
}

}  // namespace

bool IsTerminal(OutputStream stream) {
  return isatty(stream == OutputStream::kStandardOutput ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

void PrepareOutputStreams() {}  // bytes pass as written, and terminals take UTF-8

void HandleStopSignals(void (*handler)(bool fromTerminal)) {
  stopHandler = handler;
  struct sigaction handling {};
  handling.sa_sigaction = OnSignal;
  sigemptyset(&handling.sa_mask);
  handling.sa_flags = SA_RESTART | SA_SIGINFO;
  sigset_t stops;
  sigemptyset(&stops);
  for (int signal : {SIGINT, SIGTERM, SIGPIPE}) {
    sigaction(signal, &handling, nullptr);
    sigaddset(&stops, signal);
  }
  pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
}
