// How a kestrum-cli that runs the quick probe for the desktop program (started elevated,
// platform/elevated_program.h: no pipe crosses that) reports back to it: through files on the
// computer's own disk named by one prefix. kestrum-cli keeps PREFIX.progress current (the job's
// share done and its line, replaced whole), stops its probe once PREFIX.stop exists, and leaves
// the end's text in PREFIX.verdict before it exits; its exit status gives the outcome. Each side
// uses the files from one thread.
#pragma once

#include <string>

#include "results/probe_text.h"

class ProbeReport {
 public:
  // `prefix` (UTF-8): the files' path without their suffix.
  explicit ProbeReport(std::string prefix) : prefix_(std::move(prefix)) {}

  // kestrum-cli's side. Returns 0 or the system's error.
  unsigned WriteProgress(const ProbeJobView& view) const;
  bool StopAsked() const;
  unsigned WriteVerdict(const std::wstring& text) const;

  // The desktop program's side. An empty view before the first progress, an empty text where no
  // verdict was left.
  ProbeJobView ReadProgress() const;
  unsigned AskStop() const;
  std::wstring ReadVerdict() const;
  // Removes every file of the report.
  void Remove() const;

  const std::string& prefix() const { return prefix_; }

 private:
  std::string prefix_;
};

// kestrum-cli's exit status after a probe, by outcome in ProbeOutcome's order; after putting
// back, 0 where every journal was put back.
inline constexpr int kProbeExitStatuses[] = {1, 0, 2, 3, 130};
// The outcome of a probe that ended with `status`: kError for any other status.
ProbeOutcome ProbeOutcomeOfExitStatus(int status);

// A prefix of the report of a job that `number` tells apart from others, in the probe's state
// directory (created where missing); empty where it cannot be had.
std::string NewProbeReportPrefix(unsigned long long number);
