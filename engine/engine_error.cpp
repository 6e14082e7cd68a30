/*
 * Builds the worker's error reports and ends the run with them. The message, plus the system's
 * description and code for system errors, is copied into the report's text, and PostError throws
 * it as WorkerExit. Also keeps the session's first medium fault and sets its error and warning
 * texts.
 */
#include "engine/engine_error.h"

#include <cstdarg>
#include <cwchar>
#include <mutex>

#include "platform/error_text.h"
#include "platform/text.h"

namespace {

ErrorReport EngineReport(const RunError& error, const wchar_t* format, va_list args) {
  wchar_t message[kMessageChars];
  FormatTextV(message, kMessageChars, format, args);
  ErrorReport report{error, {}};
  report.text.Set(message);
  return report;
}

// `error` is taken by value, so setting systemCode changes only the copy the report carries. The
// description's own trailing CR LF is stripped so that code 5 gives "<message>", then
// "(<description> Code 5)", each on a line of its own.
ErrorReport SystemReport(RunError error, unsigned code, const wchar_t* format, va_list args) {
  wchar_t message[kMessageChars];
  FormatTextV(message, kMessageChars, format, args);
  wchar_t description[kMessageChars];
  SystemErrorText(code, description, kMessageChars);
  StripTrailingLineBreak(description);
  error.systemCode = code;
  wchar_t text[kMessageChars];
  FormatText(text, kMessageChars, L"%ls\r\n(%ls Code %u)\r\n", message, description, code);
  ErrorReport report{error, {}};
  report.text.Set(text);
  return report;
}

}  // namespace

void PostError(const ErrorReport& report) { throw WorkerExit{report}; }

void PostEngineError(const RunError& error, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  // The report is built and va_end is called before PostError throws, so the exception never
  // leaves the argument list open.
  const ErrorReport report = EngineReport(error, format, args);
  va_end(args);
  PostError(report);
}

void PostSystemError(RunError error, unsigned code, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const ErrorReport report = SystemReport(error, code, format, args);
  va_end(args);
  PostError(report);
}

ErrorReport SystemErrorReport(RunError error, unsigned code, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const ErrorReport report = SystemReport(error, code, format, args);
  va_end(args);
  return report;
}

void RecordMediumFault(const ErrorReport& fault) {
  // The lock guards mediumFault; the first fault recorded stays and later ones are dropped.
  std::lock_guard<std::mutex> guard(TestSession.lock);
  if (!TestSession.mediumFault) TestSession.mediumFault = fault;
}

void StripTrailingLineBreak(wchar_t* text) {
  // Only one pair goes: "a" CR LF CR LF becomes "a" CR LF. The length check leaves texts shorter
  // than two characters alone.
  size_t length = wcslen(text);
  if (length >= 2 && text[length - 2] == L'\r' && text[length - 1] == L'\n') {
    text[length - 2] = L'\0';
  }
}

void SetErrorText(const RunError& error, const wchar_t* text) {
  TestSession.runError = error;
  TestSession.errorText.Set(text);
}

void SetWarningText(const wchar_t* text) {
  std::lock_guard<std::mutex> guard(TestSession.lock);
  if (text == nullptr) {
    TestSession.warningText.Clear();
  } else {
    TestSession.warningText.Set(text);
  }
}
