#include "results/probe_report.h"

#include <cstdlib>
#include <iterator>

#include "engine/probe_journal.h"
#include "platform/local_file.h"
#include "platform/text.h"

namespace {

constexpr const char* kProgressSuffix = ".progress";
constexpr const char* kStopSuffix = ".stop";
constexpr const char* kVerdictSuffix = ".verdict";
// Far more than a line or a verdict takes.
constexpr size_t kLargestReport = 64 * 1024;

// Writes `bytes` to `path` whole: under another name first, then renamed over it, so that a
// reader never sees half of it.
unsigned WriteWhole(const std::string& path, const std::string& bytes) {
  const std::string written = path + ".new";
  LocalFile file;
  unsigned error = file.Create(written);
  if (error == 0) error = file.Write(bytes.data(), bytes.size());
  const unsigned closed = file.Close();
  if (error == 0) error = closed;
  if (error == 0) error = RenameDurably(written, path);
  if (error != 0) (void)RemoveDurably(written);  // what failed is reported; this is tidying
  return error;
}

// The whole of `path`, or empty where it cannot be read.
std::string ReadWhole(const std::string& path) {
  LocalFile file;
  std::string bytes(kLargestReport, '\0');
  size_t got = 0;
  if (file.OpenForReading(path) != 0 || file.ReadUpTo(bytes.data(), bytes.size(), &got) != 0) {
    return "";
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace

unsigned ProbeReport::WriteProgress(const ProbeJobView& view) const {
  return WriteWhole(prefix_ + kProgressSuffix,
                    std::to_string(view.percent) + "\n" + Utf8FromWide(view.line.c_str()));
}

bool ProbeReport::StopAsked() const {
  LocalFile file;
  return file.OpenForReading(prefix_ + kStopSuffix) == 0;
}

unsigned ProbeReport::WriteVerdict(const std::wstring& text) const {
  return WriteWhole(prefix_ + kVerdictSuffix, Utf8FromWide(text.c_str()));
}

ProbeJobView ProbeReport::ReadProgress() const {
  const std::string bytes = ReadWhole(prefix_ + kProgressSuffix);
  const size_t end = bytes.find('\n');
  if (end == std::string::npos) return {};
  const unsigned long percent = std::strtoul(bytes.substr(0, end).c_str(), nullptr, 10);
  return {WideFromUtf8(bytes.substr(end + 1)),
          static_cast<unsigned>(percent > 100 ? 100 : percent)};
}

unsigned ProbeReport::AskStop() const { return WriteWhole(prefix_ + kStopSuffix, ""); }

std::wstring ProbeReport::ReadVerdict() const {
  return WideFromUtf8(ReadWhole(prefix_ + kVerdictSuffix));
}

void ProbeReport::Remove() const {
  // Left-overs are small and the next job's prefix differs; a failure here changes nothing.
  for (const char* suffix : {kProgressSuffix, kStopSuffix, kVerdictSuffix}) {
    (void)RemoveDurably(prefix_ + suffix);
  }
}

ProbeOutcome ProbeOutcomeOfExitStatus(int status) {
  for (size_t i = 0; i < std::size(kProbeExitStatuses); ++i) {
    if (kProbeExitStatuses[i] == status) return static_cast<ProbeOutcome>(i);
  }
  return ProbeOutcome::kError;
}

std::string NewProbeReportPrefix(unsigned long long number) {
  const std::string directory = ProbeJournalDirectory();
  if (directory.empty() || MakeDirectories(directory) != 0) return "";
  return directory + "/report-" + std::to_string(number);
}
