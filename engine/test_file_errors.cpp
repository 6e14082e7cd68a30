/*
 * Builds the error reports for test files that could not be opened or read back. Each report pairs
 * a run error kind and file number with the system code, and its text names TestSession.fileName.
 */
#include "engine/test_file_errors.h"

#include "engine/engine_error.h"

namespace {

constexpr TextPair kOpenText = {L"无法打开文件 '%ls'", L"無法打開檔案 '%ls'."};
constexpr TextPair kReadText = {L"无法读取文件 '%ls', 偏移 0x%llx",
                                L"無法讀取檔案 '%ls', 偏移 0x%llx"};

}  // namespace

ErrorReport OpenErrorReport(uint64_t number, unsigned code) {
  return SystemErrorReport({RunErrorKind::kOpen, number}, code, PickText(kOpenText),
                           TestSession.fileName);
}

// The position goes into the error record, and a second time cast to unsigned long long so that it
// matches the %llx of kReadText.
ErrorReport ReadErrorReport(uint64_t number, uint64_t position, unsigned code) {
  return SystemErrorReport({RunErrorKind::kRead, number, position}, code, PickText(kReadText),
                           TestSession.fileName, static_cast<unsigned long long>(position));
}
