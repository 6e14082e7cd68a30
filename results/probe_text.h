// The texts of the quick probe for the user, in the language Language picks: the live line of
// a probe that runs, its verdict with its figures, and what a pending journal's restoring ended
// in. Both front ends show these. User-interface thread.
#pragma once

#include <string>

#include "engine/probe.h"
#include "target/journal_restore.h"

// "快速检查: 写入 45% | 已写入 120 MByte, 已读取 300 MByte | 12 s".
std::wstring ProbeLiveLine(const ProbeProgress& progress);

// What a progress view shows of a job of the quick probe: its line and its share done.
struct ProbeJobView {
  std::wstring line;     // in the current Language
  unsigned percent = 0;  // of the whole job, for the progress bar
};

// The view of a probe that runs (its figures.seconds set by the caller).
ProbeJobView ProbingView(const ProbeProgress& progress);
// The view of putting back pending journals while the one after the first `done` of `all` is.
ProbeJobView RestoringView(unsigned done, unsigned all);

// The text that ends a probe of `device`: the verdict (a fake with its figures, or no evidence
// in what it touched, which always points to the full test), the error or the stop, and whether
// the data touched was put back or where its journal waits. Lines end in CR LF.
std::wstring ProbeVerdictText(const std::wstring& device, const ProbeResult& result);

// The line said of one pending journal (UTF-8 path `journal`): put back, kept for a device
// that is missing, refused for a device that does not match, or why it could not be put back.
std::wstring RestoreLine(const std::string& journal, const JournalRestore& restore);

// The note that `count` probes were cut off before their data was put back, with where their
// journals wait and how to put it back: kestrum-cli says it at its start (standard error).
std::wstring PendingJournalsNote(size_t count, const std::wstring& directory);
