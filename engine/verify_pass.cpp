#include "engine/verify_pass.h"

#include <mutex>

#include "engine/block_reread.h"
#include "engine/engine_error.h"
#include "engine/kst_file_name.h"
#include "engine/medium_gone.h"
#include "engine/sector_check.h"
#include "engine/session.h"
#include "engine/test_file_errors.h"
#include "engine/transfer_buffers.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/transfer_queue.h"

namespace {

constexpr TextPair kSizeText = {
    L"错误: 文件 '%ls' 的大小不是 %llu Byte 的倍数\r\n文件系统可能已损坏\r\n",
    L"錯誤: 檔案 '%ls' 的大小不是 %llu Byte 的倍數\r\n檔案系統可能已損壞\r\n"};
constexpr TextPair kMissingDataText = {
    L"错误: 预期 %llu MByte 的测试数据\r\n只找到了 %llu \r\n文件系统可能已损坏\r\n"
    L"或另一进程删除了一些测试用文件\r\n",
    L"錯誤：預期 %llu MByte 的測試數據\r\n只找到了 %llu \r\n檔案系統可能已損壞\r\n"
    L"或另一進程删除了一些測試用檔案\r\n"};

void StartVerifyPass() {
  TestProgress& progress = TestSession.progress;
  {
    std::lock_guard<std::mutex> guard(TestSession.lock);
    progress.verifying = true;
    progress.verifyStarted = true;
    progress.firstErrorSeen = false;
    progress.verifiedMB = 0;
    progress.slightlyChangedSectors = 0;
    progress.overwrittenSectors = 0;
    progress.okSectors = 0;
    progress.corruptedSectors = 0;
    progress.aliasedOffsets = 0;
    progress.unreadableSectors = 0;
    progress.readsFromMedium = true;
    progress.verifyStartTime = PerfCounter();
    progress.verifyNowTime = PerfCounter();
    TestSession.runMap.ClearReads();
  }
  TestSession.aliasMap.Clear();
}

// A test file that ends inside an MByte, or a read that came back short: unless the medium went
// away, the file system lost data.
[[noreturn]] void PostSizeError(uint64_t number) {
  EndRunIfMediumGone(kNoSystemCode);
  PostEngineError({RunErrorKind::kSize, number}, PickText(kSizeText), TestSession.fileName,
                  static_cast<unsigned long long>(kBytesPerMB));
}

// Counts the sectors that a block read again left unreadable, the first of them as the pass's
// first, and the read error as the medium's fault. `position`: the block's in its file.
void CountUnreadable(const Reread& reread, uint64_t number, uint64_t position, uint64_t offset,
                     unsigned code) {
  RecordMediumFault(ReadErrorReport(number, position + reread.firstUnreadable, code));
  TestProgress& progress = TestSession.progress;
  std::lock_guard<std::mutex> guard(TestSession.lock);
  if (progress.unreadableSectors == 0) {
    progress.firstUnreadableOffset = offset + reread.firstUnreadable;
  }
  progress.unreadableSectors += reread.unreadableSectors;
  TestSession.runMap.At(offset).unreadable += reread.unreadableSectors;
}

// The blocks of one test file, read with several in flight and handed back in their order.
class FileBlocks {
 public:
  FileBlocks(File& file, uint64_t blocks, TransferBuffers& buffers)
      : queue_(file, TransferDirection::kRead, kTransfersInFlight),
        blocks_(blocks),
        buffers_(buffers) {}

  // Waits for the read of the next block, in the file's order, keeping the ones after it in
  // flight.
  TransferDone TakeNext() {
    // The reads in flight are those of the blocks not taken yet: a buffer is read into again
    // only once its block was taken and checked.
    while (next_ < blocks_ && queue_.InFlight() < queue_.depth()) {
      queue_.Submit(buffers_.ForTransfer(next_)->sectors, kBytesPerMB, next_ * kBytesPerMB, next_);
      ++next_;
    }
    return queue_.WaitForOldest();
  }

  // The sectors read for `block`, once TakeNext handed its read back.
  const Sector* SectorsOf(uint64_t block) { return buffers_.ForTransfer(block)->sectors; }

  // Lets every read in flight end and drops them: `block` failed and is to be read again with
  // the file alone; reading goes on after it.
  void Restart(uint64_t block) {
    queue_.Drain();
    next_ = block + 1;
  }

 private:
  TransferQueue queue_;
  uint64_t blocks_;
  TransferBuffers& buffers_;
  uint64_t next_ = 0;  // the next block to submit
};

// Checks block `block` (at `position` of test file `number`, absolute offset `offset`) as its
// read left it. A read that failed is told apart: a medium that went away and a failure that is
// not the medium's end the run; a medium that fails in places has the block read again in parts.
// Returns false when a stop request ended it early.
bool VerifyBlock(File& file, FileBlocks& blocks, uint64_t number, uint64_t block, uint64_t offset) {
  const uint64_t position = block * kBytesPerMB;
  const TransferDone done = blocks.TakeNext();
  // A wait that failed leaves reads that may still land in the pass's buffers: nothing more is
  // read, and the failure is the program's, not the medium's.
  if (done.lost) PostError(ReadErrorReport(number, position, done.error));
  if (done.error == 0) {
    if (done.bytes != kBytesPerMB) PostSizeError(number);
    CheckSectors(blocks.SectorsOf(block), kSectorsPerBlock, offset);
    return true;
  }
  blocks.Restart(block);
  if (EndRunIfMediumGone(done.error) == Failure::kOwnError) {
    PostError(ReadErrorReport(number, position, done.error));
  }
  const Reread reread = ReadBlockAgainInParts(file, position, offset);
  if (reread.notTheMedium != 0) {
    EndRunIfMediumGone(reread.notTheMedium);
    PostError(ReadErrorReport(number, position, reread.notTheMedium));
  }
  if (reread.cutShort) PostSizeError(number);
  // A medium that went away while the block was read again left nothing unreadable.
  if (reread.unreadableSectors == kSectorsPerBlock) EndRunIfMediumGone(done.error);
  if (reread.unreadableSectors != 0) {
    CountUnreadable(reread, number, position, offset, done.error);
  }
  return !reread.stopped;
}

}  // namespace

void VerifyPass() {
  TestProgress& progress = TestSession.progress;
  ClearOnExit verifyingEnds(progress.verifying);
  StartVerifyPass();
  TransferBuffers buffers(kTransfersInFlight, 1);
  const wchar_t* const fileName = TestSession.fileName;
  uint64_t offset = 0;  // bytes checked so far: the absolute offset of the next block
  for (uint64_t number = 1;; ++number) {
    if (!ComposeTestFileName(number)) PostError(OpenErrorReport(number, kErrorNameTooLong));
    File file;
    if (unsigned code = file.Open(fileName, File::Mode::kOpenExistingRead)) {
      // The sequence ends at the first missing number; more data than expected is as wrong as
      // less. The worker is the only writer of verifiedMB.
      const uint64_t sizeMB = TestSession.sizeMB;
      if (IsFileNotFound(code) && progress.verifiedMB == sizeMB) return;
      EndRunIfMediumGone(code);
      if (!IsFileNotFound(code)) PostError(OpenErrorReport(number, code));
      PostEngineError({RunErrorKind::kMissingData, number}, PickText(kMissingDataText),
                      static_cast<unsigned long long>(sizeMB),
                      static_cast<unsigned long long>(progress.verifiedMB));
    }
    if (!file.ReadsFromMedium()) {
      // Damage found is damage all the same; only a clean result needs the medium's answer.
      std::lock_guard<std::mutex> guard(TestSession.lock);
      progress.readsFromMedium = false;
    }
    // The size tells where the blocks end, so that a block whose read fails is read again whole.
    uint64_t fileBytes;
    if (unsigned code = file.Size(&fileBytes)) {
      EndRunIfMediumGone(code);
      PostError(OpenErrorReport(number, code));
    }
    FileBlocks blocks(file, fileBytes / kBytesPerMB, buffers);
    int64_t start = PerfCounter();
    for (uint64_t block = 0; block < fileBytes / kBytesPerMB; ++block) {
      if (progress.stopRequested || !VerifyBlock(file, blocks, number, block, offset)) {
        return;
      }
      // With reads in flight a block's time is the time since the one before it was checked.
      const int64_t now = PerfCounter();
      std::lock_guard<std::mutex> guard(TestSession.lock);
      SliceRecord& slice = TestSession.runMap.At(offset);
      ++slice.readMB;
      slice.readTicks += now - start;
      start = now;
      offset += kBytesPerMB;
      ++progress.verifiedMB;
      progress.verifyNowTime = now;
    }
    if (fileBytes % kBytesPerMB != 0) PostSizeError(number);
  }
}
