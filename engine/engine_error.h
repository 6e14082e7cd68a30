// How a run ends on an error: the worker formats one message and throws it with the error's
// facts (engine/run_error.h); the run driver catches it, stores both in TestSession as its last
// act and posts the run's one notification (see run_driver.h). Also how the worker records a
// failure of the medium that the run goes on past, and the setters of the session's two texts.
#pragma once

#include <cstddef>

#include "engine/run_error.h"
#include "engine/session.h"

// Thrown by the error operations; caught only by RunTest (and by tests that run a pass alone).
struct WorkerExit : ErrorReport {};

// Ends the run with `report`. Worker thread, with no lock held.
[[noreturn]] void PostError(const ErrorReport& report);

// Formats the message (wide printf: "%ls" for a wide string) into 1000 characters and ends the
// run with it and `error`. Worker thread, with no lock held.
[[noreturn]] void PostEngineError(const RunError& error, const wchar_t* format, ...);

// The same, with the system's description of `code` and the code added on lines of their own:
// "<message>\r\n(<description> Code <code>)\r\n". `code` is the system error code the failing
// call gave; it becomes the error's systemCode.
[[noreturn]] void PostSystemError(RunError error, unsigned code, const wchar_t* format, ...);

// The error and its message as PostSystemError would end the run with them.
ErrorReport SystemErrorReport(RunError error, unsigned code, const wchar_t* format, ...);

// Keeps `fault` as TestSession.mediumFault, unless the run has one already: the first failure
// is the one that heads the result. The run goes on. Worker thread, with no lock held.
void RecordMediumFault(const ErrorReport& fault);

// Removes one trailing CR LF from `text`, if it ends with one.
void StripTrailingLineBreak(wchar_t* text);

// Stores what ended the run: its facts and its text. User-interface thread before the worker
// starts, or the worker as its last write before the notification.
void SetErrorText(const RunError& error, const wchar_t* text);
// Replaces the warning under the lock, since the user interface may read it during a run.
// Null removes it.
void SetWarningText(const wchar_t* text);

// The message of a run that could not get the memory it needs.
inline constexpr TextPair kOutOfMemoryText = {
    L"内存不足, 测试无法继续\r\n已检查的数据的结果保持不变\r\n",
    L"内存不足, 測試無法繼續\r\n已檢查的數據的結果保持不變\r\n"};
