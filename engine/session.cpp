/*
 * Defines the process-wide TestSession and Language, and the fresh progress record and
 * page-allocated I/O buffer the session starts with. Texts are picked by Language. Each Copy
 * function hands other threads a snapshot of one lock-guarded field, copied whole under
 * TestSession.lock.
 */
#include "engine/session.h"

#include "platform/clock.h"
#include "platform/page_memory.h"

TestSessionRecord TestSession;
int Language = 0;

TestProgress::TestProgress()
    : perfFrequency(PerfFrequency()),
      writeStarted(false),
      writtenMB(0),
      writeStartTime(0),
      writeNowTime(0),
      writeSampleTicks(0),
      lossFound(false),
      lossFoundAtMB(0),
      verifyStarted(false),
      verifiedMB(0),
      verifyStartTime(0),
      verifyNowTime(0),
      progressTotalMB(0),
      okSectors(0),
      overwrittenSectors(0),
      slightlyChangedSectors(0),
      corruptedSectors(0),
      aliasedOffsets(0),
      unreadableSectors(0),
      firstUnreadableOffset(0),
      firstErrorSeen(false),
      firstError{0, 0, 0},
      readsFromMedium(false),
      writeFailed(false) {}

TestSessionRecord::TestSessionRecord()
    : ioBuffer(static_cast<IoBuffer*>(AllocatePages(sizeof(IoBuffer)))) {}

TestSessionRecord::~TestSessionRecord() { FreePages(ioBuffer, sizeof(IoBuffer)); }

const wchar_t* PickText(const TextPair& text) {
  // Any value other than 1 selects the first variant.
  return Language == 1 ? text.language1 : text.language0;
}

std::wstring PickFormatted(const TextPair& format, const std::wstring& a, const std::wstring& b,
                           const std::wstring& c) {
  constexpr size_t kChars = 1000;
  // The text is built on the stack in 1000 characters and then copied into the returned string.
  wchar_t text[kChars];
  FormatText(text, kChars, PickText(format), a.c_str(), b.c_str(), c.c_str());
  return text;
}

TestProgress CopyProgress() {
  std::lock_guard<std::mutex> guard(TestSession.lock);
  // Copying under the lock gives the reader every field as of one moment, never half of an update.
  return TestSession.progress;
}

FixedText<kWarningChars> CopyWarningText() {
  std::lock_guard<std::mutex> guard(TestSession.lock);
  return TestSession.warningText;
}

RunMap CopyRunMap() {
  std::lock_guard<std::mutex> guard(TestSession.lock);
  return TestSession.runMap;
}

std::optional<ErrorReport> CopyMediumFault() {
  std::lock_guard<std::mutex> guard(TestSession.lock);
  return TestSession.mediumFault;
}
