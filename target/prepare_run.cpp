/*
 * Clears the shared session's error and progress state before a run, then fixes the run's size,
 * its planned map and the total work to report, all from the choices already stored.
 */
#include "target/prepare_run.h"

#include "engine/run_size.h"
#include "engine/session.h"
#include "engine/space.h"

void PrepareRun() {
  TestSession.errorText.Clear();
  TestSession.runError.reset();
  TestSession.mediumFault.reset();
  TestProgress& progress = TestSession.progress;
  progress.stopRequested = false;
  progress.firstErrorSeen = false;
  progress.lossFound = false;
  progress.writeFailed = false;
  progress.unreadableSectors = 0;
  progress.verifying = false;
  progress.writing = false;
  progress.writeStarted = false;
  progress.verifyStarted = false;
  progress.verifiedMB = 0;
  progress.writtenMB = 0;

  // A continued write keeps the data there: all free space comes on top of it.
  const uint64_t keptMB = TestSession.continueFromMB;
  TestSession.useAllSpace = TestSession.sizeMB == 0;
  // A size of zero means all free space. A continued write adds that space to the kept MByte, and
  // an unknown free space stays unknown.
  if (TestSession.useAllSpace) {
    const uint64_t freeMB = FreeSpaceMB();
    SetTestSize(freeMB == SPACE_UNKNOWN ? SPACE_UNKNOWN : keptMB + freeMB);
  }

  const uint64_t sizeMB = TestSession.sizeMB;
  TestSession.runMap.Plan(sizeMB);
  // Write plus verify counts the kept data only once, in the verify pass: a 4000 MByte size with
  // 1000 kept gives 2*4000-1000 = 7000 MByte of progress.
  progress.progressTotalMB =
      TestSession.doWrite && TestSession.doVerify ? 2 * sizeMB - keptMB : sizeMB;
}
