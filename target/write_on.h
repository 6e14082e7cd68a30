// Writing on after an earlier write that ended early: whether the test files in the target are
// the start of one run, which a write test may continue, or why they are not. User-interface
// thread, never during a run (it reads through TestSession.ioBuffer and TestSession.fileName).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "target/target_status.h"

struct WriteOnJudgement {
  uint64_t keptMB = 0;               // the test data there, which a continued run keeps
  std::optional<std::wstring> flaw;  // why it cannot be continued, in the current Language
  // Where the medium went away or the target moved to another volume while the end of the data
  // was read: the target's status that says so (and `flaw` its text).
  std::optional<TargetStatus> mediumLost;
  bool Continuable() const { return !flaw; }
};

// The files are the start of one run when 1.kst to n-1.kst hold 1024 MByte each, n.kst a whole
// number of MByte, nothing is numbered past n, and the last MByte of the data reads back intact
// (a write cut off by a crash may leave a file longer than the data that reached the medium).
// A failure to read that end is judged (JudgeFailure) before it counts against the files.
// `measuredMB` and `files`: what MeasureTestFiles found.
// REQUIRES: a target is chosen; measuredMB is not 0.
WriteOnJudgement JudgeWriteOn(uint64_t measuredMB, uint64_t files);
