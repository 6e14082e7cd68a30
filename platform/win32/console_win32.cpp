#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "platform/console.h"

namespace {

std::atomic<void (*)(bool)> stopHandler{nullptr};

// Once the handler of a close event returns, the system ends the process: the run gets this
// long to close its file first (the system allows 5 s), unless the program ends sooner.
constexpr DWORD kCloseGraceMilliseconds = 4000;

// Runs on a thread that the system starts for the event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      if (void (*handler)(bool) = stopHandler.load()) handler(true);  // to the whole console
      if (event == CTRL_CLOSE_EVENT) Sleep(kCloseGraceMilliseconds);
      return TRUE;
    default:
      return FALSE;  // logoff and shutdown: the system's own handling
  }
}

HANDLE StreamHandle(OutputStream stream) {
  return GetStdHandle(stream == OutputStream::kStandardOutput ? STD_OUTPUT_HANDLE
                                                              : STD_ERROR_HANDLE);
}

}  // namespace

bool IsTerminal(OutputStream stream) {
  DWORD mode;
  return GetConsoleMode(StreamHandle(stream), &mode) != 0;
}

void PrepareOutputStreams() {
  // The C runtime's text mode would turn each LF into CR LF.
  (void)_setmode(_fileno(stdout), _O_BINARY);
  (void)_setmode(_fileno(stderr), _O_BINARY);
  // A console shows the bytes in its output code page; a redirected stream takes them as they
  // are. Without these the text is still written whole, only shown wrong.
  (void)SetConsoleOutputCP(CP_UTF8);
  for (OutputStream stream : {OutputStream::kStandardOutput, OutputStream::kStandardError}) {
    DWORD mode;
    if (GetConsoleMode(StreamHandle(stream), &mode)) {
      (void)SetConsoleMode(StreamHandle(stream), mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
  }
}

void HandleStopSignals(void (*handler)(bool fromTerminal)) {
  stopHandler = handler;
  // A process started in a group of its own inherits Ctrl-C switched off: switch it back on.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}
