// kestrum-cli's live progress: one line with each pass that has begun, its amount, its time with
// the remaining time and its speed, as the progress dialog shows them, and the share of the run
// done; redrawn in place every second on a terminal, printed every ten seconds elsewhere. And the
// line of a loss found while writing, as soon as it is found. For the kestrum-cli that runs
// several media, every second a line behind kProgressMark instead. Main thread.
#pragma once

#include <chrono>
#include <string>

#include "cli/human_output.h"
#include "results/progress_report.h"

std::wstring LiveLine(const ProgressView& view);

class LiveProgress {
 public:
  // `marked`: every line behind kProgressMark, for the kestrum-cli that started this one.
  LiveProgress(HumanOutput& output, bool marked) : output_(output), marked_(marked) {}

  // Shows the run as `view` has it; once a second.
  void Show(const ProgressView& view);

 private:
  HumanOutput& output_;
  bool marked_;
  std::chrono::steady_clock::time_point lastLine_ = std::chrono::steady_clock::now();
  bool lossShown_ = false;
};
