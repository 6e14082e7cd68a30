#include "engine/write_pass.h"

#include <algorithm>
#include <mutex>

#include "engine/engine_error.h"
#include "engine/file_writes.h"
#include "engine/kst_file_name.h"
#include "engine/medium_gone.h"
#include "engine/run_size.h"
#include "engine/sample_check.h"
#include "engine/session.h"
#include "engine/transfer_buffers.h"
#include "engine/write_size.h"
#include "platform/clock.h"
#include "platform/file.h"

namespace {

constexpr TextPair kCreateText = {L"无法创建文件 '%ls'", L"無法創建檔案 '%ls'"};
constexpr TextPair kWriteOnText = {L"无法继续写入文件 '%ls'", L"無法繼續寫入檔案 '%ls'"};
constexpr TextPair kWriteOnChangedText = {L"无法继续写入文件 '%ls': 它的大小已不是 %llu MByte",
                                          L"無法繼續寫入檔案 '%ls': 它的大小已不是 %llu MByte"};
constexpr TextPair kWriteText = {
    L"无法写入文件 '%ls', 偏移 0x%llx\r\n仍然可以验证到目前为止写入的测试数据",
    L"無法寫入檔案 '%ls', 偏移 0x%llx\r\n仍然可以驗證到目前為止寫入的測試數據"};
constexpr TextPair kFlushText = {L"无法完成文件 '%ls'", L"無法完成檔案 '%ls'"};
constexpr TextPair kCloseText = {L"无法关闭文件 '%ls'", L"無法關閉檔案 '%ls'"};
constexpr TextPair kEarlyFullText = {
    L"媒介比预期的更早填满!\r\n测试开始时有 %lld MByte 空间\r\n但只有 %lld MByte 可写\r\n",
    L"媒介比預期的更早填滿!\r\n測試開始時有 %lld MByte 空間\r\n但只有 %lld MByte 可寫\r\n"};

// MByte of test data on the medium: those a continued run kept and those written since.
uint64_t DataMB() { return TestSession.continueFromMB + TestSession.progress.writtenMB; }

// Shrinks the run to the data written, so that the verify pass checks exactly that.
void EndDataAtWritten() {
  const uint64_t dataMB = DataMB();  // the worker is the only writer of writtenMB
  SetTestSize(dataMB);
  std::lock_guard<std::mutex> guard(TestSession.lock);
  // A write pass is always verified.
  TestSession.progress.progressTotalMB = TestSession.progress.writtenMB + dataMB;
}

// A run over all free space met a full medium. Within the tolerance the run is shrunk to the
// data written; beyond it the run ends. The space counts from this run's start.
void AcceptEarlyFull() {
  const uint64_t freeMB = TestSession.sizeMB - TestSession.continueFromMB;
  const uint64_t writtenMB = TestSession.progress.writtenMB;
  if (freeMB - writtenMB > EarlyFullToleranceMB(freeMB)) {
    PostEngineError({RunErrorKind::kFullEarly}, PickText(kEarlyFullText),
                    static_cast<long long>(freeMB), static_cast<long long>(writtenMB));
  }
  EndDataAtWritten();
}

// Opens test file `number` for its data from `fileOffset` on: a new file, or where `writeOn`, the
// file that the interrupted run left, which must hold exactly the data before that offset (where
// the run ended at a file's start, the file may not exist yet). Returns 0 or the system's error.
unsigned OpenForWriting(File& file, uint64_t number, bool writeOn, uint64_t fileOffset) {
  const wchar_t* const fileName = TestSession.fileName;
  if (writeOn) {
    unsigned code = file.Open(fileName, File::Mode::kOpenExistingWrite);
    if (IsFileNotFound(code) && fileOffset == 0) {
      return file.Open(fileName, File::Mode::kCreateNewReadWrite);
    }
    uint64_t bytes = 0;
    if (code == 0) code = file.Size(&bytes);
    if (code == 0 && bytes != fileOffset) {
      EndRunIfMediumGone(kNoSystemCode);
      PostEngineError({RunErrorKind::kMissingData, number}, PickText(kWriteOnChangedText), fileName,
                      static_cast<unsigned long long>(fileOffset >> kMBShift));
    }
    if (code == 0) code = file.Seek(fileOffset);
    return code;
  }
  return file.Open(fileName, File::Mode::kCreateNewReadWrite);
}

// The medium refused data: unless it went away or the failure is not the medium's (which end the
// run), its refusal is kept as the medium's fault and the run's data ends at what was written
// before, all of it verified as on an early full medium.
void EndWritingAtFault(const ErrorReport& fault) {
  if (EndRunIfMediumGone(fault.error.systemCode.value_or(kNoSystemCode)) == Failure::kOwnError) {
    PostError(fault);
  }
  RecordMediumFault(fault);
  {
    std::lock_guard<std::mutex> guard(TestSession.lock);
    TestSession.progress.writeFailed = true;
  }
  EndDataAtWritten();
}

// Checks a sample of the `writtenBytes` written so far, in sample round `round`. A check that
// memory might answer proves nothing, and after a loss there is nothing left to prove: both turn
// the checks off for the rest of the pass. A sample that could not be read or was not intact is a
// loss only where the medium still answers and the failure is its own. Returns true when a loss
// ends the pass: its data then ends at what was written.
bool LossEndsWriting(uint64_t writtenBytes, uint64_t round, bool* sampling) {
  TestProgress& progress = TestSession.progress;
  const int64_t start = PerfCounter();
  const SampleCheck check = CheckSample(PlanSample(writtenBytes, round));
  *sampling = check.result == SampleResult::kIntact;
  if (check.result == SampleResult::kFailed || check.result == SampleResult::kLost) {
    if (EndRunIfMediumGone(check.code) == Failure::kOwnError) PostError(*check.error);
    {
      std::lock_guard<std::mutex> guard(TestSession.lock);
      progress.lossFound = true;
      progress.lossFoundAtMB = DataMB();
    }
    if (!TestSession.writeOnAfterLoss) {
      EndDataAtWritten();
      return true;  // this check came after the last write: the speed never counted it
    }
  }
  std::lock_guard<std::mutex> guard(TestSession.lock);
  progress.writeSampleTicks += PerfCounter() - start;
  return false;
}

// Counts the `mb` MByte from absolute `offset` on as written, `ticks` of time shared among them,
// the last of them at `now`.
void CountWritten(uint64_t offset, unsigned mb, int64_t ticks, int64_t now) {
  TestProgress& progress = TestSession.progress;
  std::lock_guard<std::mutex> guard(TestSession.lock);
  for (unsigned i = 0; i < mb; ++i) {
    SliceRecord& slice = TestSession.runMap.At(offset + i * kBytesPerMB);
    ++slice.writtenMB;
    slice.writeTicks += ticks / mb + (i + 1 == mb ? ticks % mb : 0);
  }
  progress.writtenMB += mb;
  progress.writeNowTime = now;
}

}  // namespace

void WritePass() {
  TestProgress& progress = TestSession.progress;
  ClearOnExit writingEnds(progress.writing);
  {
    std::lock_guard<std::mutex> guard(TestSession.lock);
    progress.writing = true;
    progress.writeStarted = true;
    progress.writtenMB = 0;
    progress.writeSampleTicks = 0;
    progress.lossFound = false;
    progress.writeFailed = false;
    progress.writeStartTime = PerfCounter();
    progress.writeNowTime = PerfCounter();
    TestSession.runMap.ClearWrites();
  }
  const wchar_t* const fileName = TestSession.fileName;
  uint64_t endOfData = TestSession.sizeMB * kBytesPerMB;
  const uint64_t keptBytes = TestSession.continueFromMB * kBytesPerMB;
  uint64_t offset = keptBytes;
  bool sampling = true;
  TransferBuffers buffers(kWritesInFlight, kLargestWriteMB);
  WriteSize writeSize;
  for (uint64_t number = offset / TEST_FILE_SIZE + 1; offset < endOfData; ++number) {
    // A medium removed mid-test often leaves its mount point behind as an empty directory of
    // the system's own disk: never fill that one, nor write on to a medium that went away.
    EndRunIfMediumGone(kNoSystemCode);
    // Before each further file; in a continued run, first of all the data written before it.
    if (number > 1 && sampling && LossEndsWriting(offset, number - 1, &sampling)) return;
    if (!ComposeTestFileName(number)) {
      PostSystemError({RunErrorKind::kCreate, number}, kErrorNameTooLong, PickText(kCreateText),
                      fileName);
    }
    const uint64_t fileStart = (number - 1) * TEST_FILE_SIZE;
    const uint64_t writtenFrom = offset;
    const bool writeOn = keptBytes != 0 && offset == keptBytes;
    File file;
    if (unsigned code = OpenForWriting(file, number, writeOn, offset - fileStart)) {
      if (TestSession.useAllSpace && IsDiskFull(code)) {
        AcceptEarlyFull();
        return;
      }
      EndRunIfMediumGone(code);
      if (writeOn) {
        PostSystemError({RunErrorKind::kOpen, number}, code, PickText(kWriteOnText), fileName);
      }
      PostSystemError({RunErrorKind::kCreate, number}, code, PickText(kCreateText), fileName);
    }
    const uint64_t endOfFile = std::min(fileStart + TEST_FILE_SIZE, endOfData);
    FileWrites writes(file, buffers);
    uint64_t submitted = offset;  // the end of the data whose writes were started
    int64_t start = PerfCounter();
    while (offset < endOfFile) {
      // After a stop request the writes in flight end and count; then the file is closed, not
      // flushed.
      if (submitted < endOfFile && !progress.stopRequested && !writes.Full()) {
        const unsigned mb = static_cast<unsigned>(
            std::min<uint64_t>(writeSize.Next(), (endOfFile - submitted) >> kMBShift));
        writes.Submit(submitted, submitted - fileStart, mb);
        submitted += mb * kBytesPerMB;
        continue;
      }
      if (writes.Empty()) return;
      // With writes in flight a write's time is the time since the one before it was written.
      const FileWrites::Written write = writes.TakeOldest();
      unsigned code = write.error;
      if (code == 0) {
        const int64_t now = PerfCounter();
        writeSize.Took(write.mb, now - start, progress.perfFrequency);
        CountWritten(offset, write.mb, now - start, now);
        start = now;
        offset += write.mb * kBytesPerMB;
        continue;
      }
      // The write failed: the writes after it go with it, and its MBytes are written again one
      // at a time. As File::WriteWhole does: where a medium that refused the write refuses the
      // cut as well, the write's own error tells more.
      const uint64_t writeStart = offset;
      const unsigned cut = writes.CutAt(offset - fileStart);
      code = cut == 0 ? 0 : IsDiskFull(code) ? cut : code;
      for (unsigned block = 0; code == 0 && block < write.mb; ++block) {
        code = writes.WriteAlone(block, offset - fileStart);
        if (code != 0) break;
        const int64_t now = PerfCounter();
        CountWritten(offset, 1, now - start, now);
        start = now;
        offset += kBytesPerMB;
      }
      const uint64_t failedAt = code != 0 ? offset : writeStart;
      submitted = offset;
      // Written again whole. Room that the writes after it had taken came back with the cut; a
      // medium that refused the data once has failed all the same, and writing ends after it.
      if (code == 0 && IsDiskFull(write.error)) continue;
      if (code == 0) code = write.error;
      if (TestSession.useAllSpace && IsDiskFull(code)) {
        AcceptEarlyFull();
        endOfData = offset;
        break;
      }
      const ErrorReport failure = SystemErrorReport(
          {RunErrorKind::kWrite, number, failedAt - fileStart}, code, PickText(kWriteText),
          fileName, static_cast<unsigned long long>(failedAt - fileStart));
      // A full medium in a run of a fixed size is no fault of the medium's: the run ends there
      // as for any error of the program's own, once the medium was found still there.
      EndWritingAtFault(failure);
      endOfData = offset;
      break;
    }
    // Where writes went to the file cache, the medium refuses the data only now; the time the
    // data takes to reach it counts to the file's last slice.
    const int64_t syncStart = PerfCounter();
    const unsigned syncCode = file.Sync();
    if (offset > writtenFrom) {
      std::lock_guard<std::mutex> guard(TestSession.lock);
      TestSession.runMap.At(offset - kBytesPerMB).writeTicks += PerfCounter() - syncStart;
    }
    if (syncCode != 0) {
      EndWritingAtFault(SystemErrorReport({RunErrorKind::kFlush, number}, syncCode,
                                          PickText(kFlushText), fileName));
      endOfData = offset;
    }
    if (unsigned code = file.Close()) {
      EndRunIfMediumGone(code);
      PostSystemError({RunErrorKind::kClose, number}, code, PickText(kCloseText), fileName);
    }
  }
}
