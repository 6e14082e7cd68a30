#include "cli/several_media.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iterator>
#include <list>
#include <mutex>
#include <thread>

#include "cli/human_output.h"
#include "cli/json_check.h"
#include "cli/json_result.h"
#include "cli/outcome.h"
#include "cli/result_file.h"
#include "cli/stop_signals.h"
#include "engine/engine_error.h"
#include "engine/session.h"
#include "platform/child_program.h"
#include "platform/error_text.h"
#include "platform/text.h"
#include "platform/volume.h"

namespace {

constexpr TextPair kNoResultText = {L"此媒介的测试没有给出结果 (退出状态 %d)",
                                    L"此媒介的測試沒有給出結果 (退出狀態 %d)"};

// The system's text for `code`, as this program prints it.
std::string SystemErrorUtf8(unsigned code) {
  wchar_t reason[kMessageChars];
  SystemErrorText(code, reason, kMessageChars);
  StripTrailingLineBreak(reason);
  return Utf8FromWide(reason);
}

// One medium and the kestrum-cli that tests it.
struct Medium {
  std::string directory;
  ChildProgram child;
  bool started = false;
  int status = kExitError;
  std::string json;  // its JSON result, from its standard output
  // Guarded by the lock of the run: what it printed for the user, its latest live line, and a
  // line not yet ended.
  std::string text, live, partial;
};

class SeveralMedia {
 public:
  explicit SeveralMedia(const CliOptions& options)
      : options_(options), output_(options.jsonPath && *options.jsonPath == "-") {}

  int Run();

 private:
  void Start(Medium& medium);
  void ReadOutput(Medium& medium);
  void ReadError(Medium& medium);
  void TakeLines(Medium& medium, const std::string& bytes);
  void Show(std::chrono::steady_clock::time_point* lastPlain);
  std::string ResultArray();

  const CliOptions& options_;
  HumanOutput output_;
  std::list<Medium> media_;  // in the order given; a list, since a Medium does not move
  std::vector<std::thread> readers_;
  std::mutex lock_;
  std::condition_variable readerEnded_;
  size_t readersLeft_ = 0;
};

// The two directories that lie on one file system, where two do; directories that cannot be
// reached are left to their own runs, which refuse them.
std::optional<std::pair<std::string, std::string>> TwoOnOneFileSystem(
    const std::vector<std::string>& directories) {
  std::vector<std::pair<uint64_t, const std::string*>> seen;
  for (const std::string& directory : directories) {
    uint64_t identity;
    if (!QueryVolumeIdentity(WideFromUtf8(directory).c_str(), &identity)) continue;
    for (const auto& [other, name] : seen) {
      if (other == identity) return std::pair(*name, directory);
    }
    seen.emplace_back(identity, &directory);
  }
  return std::nullopt;
}

void SeveralMedia::Start(Medium& medium) {
  std::vector<std::string> arguments = options_.eachMediumArguments;
  arguments.insert(arguments.end(), {"--json", "-", "--progress-lines", "--", medium.directory});
  const std::string program = OwnProgramPath();
  if (program.empty()) {
    medium.text = "kestrum-cli: cannot find its own program to run\n";
    return;
  }
  if (const unsigned code = medium.child.Start(program, arguments)) {
    medium.text = "kestrum-cli: cannot start '" + program + "': " + SystemErrorUtf8(code) + "\n";
    return;
  }
  medium.started = true;
  {
    std::lock_guard<std::mutex> guard(lock_);  // the readers of media started before count down
    readersLeft_ += 2;
  }
  readers_.emplace_back([this, &medium] { ReadOutput(medium); });
  readers_.emplace_back([this, &medium] { ReadError(medium); });
}

void SeveralMedia::ReadOutput(Medium& medium) {
  std::string bytes;
  while (medium.child.Read(ChildStream::kOutput, &bytes) == 0 && !bytes.empty()) {
    medium.json += bytes;  // this thread's alone until it is joined
  }
  std::lock_guard<std::mutex> guard(lock_);
  --readersLeft_;
  readerEnded_.notify_all();
}

void SeveralMedia::ReadError(Medium& medium) {
  std::string bytes;
  while (medium.child.Read(ChildStream::kError, &bytes) == 0 && !bytes.empty()) {
    TakeLines(medium, bytes);
  }
  std::lock_guard<std::mutex> guard(lock_);
  medium.text += medium.partial;
  medium.partial.clear();
  --readersLeft_;
  readerEnded_.notify_all();
}

// Sorts the lines that arrived into the live line and the text for the user.
void SeveralMedia::TakeLines(Medium& medium, const std::string& bytes) {
  std::lock_guard<std::mutex> guard(lock_);
  medium.partial += bytes;
  for (size_t end; (end = medium.partial.find('\n')) != std::string::npos;) {
    const std::string line = medium.partial.substr(0, end + 1);
    medium.partial.erase(0, end + 1);
    if (line[0] == kProgressMark) {
      medium.live = line.substr(1, line.size() - 2);
    } else {
      medium.text += line;
    }
  }
}

// One live line for each medium: redrawn in place on a terminal, elsewhere printed every ten
// seconds.
void SeveralMedia::Show(std::chrono::steady_clock::time_point* lastPlain) {
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (const Medium& medium : media_) lines.push_back(medium.directory + "  " + medium.live);
  }
  if (output_.terminal()) {
    output_.RedrawBlock(lines);
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (now - *lastPlain < std::chrono::seconds(10)) return;
  *lastPlain = now;
  for (const std::string& line : lines) output_.Print(WideFromUtf8(line + "\n"));
}

// The results as one JSON array, in the order given.
std::string SeveralMedia::ResultArray() {
  std::string array = "[\n";
  for (const Medium& medium : media_) {
    array += MediumResultJson(medium.directory, medium.json, medium.status) +
             (&medium == &media_.back() ? "\n" : ",\n");
  }
  return array + "]\n";
}

int SeveralMedia::Run() {
  if (const auto shared = TwoOnOneFileSystem(options_.directories)) {
    std::fprintf(stderr,
                 "kestrum-cli: '%s' and '%s' lie on one file system: give one directory for "
                 "each medium\n",
                 shared->first.c_str(), shared->second.c_str());
    return kExitRefused;
  }
  for (const std::string& directory : options_.directories) {
    media_.emplace_back().directory = directory;
    Start(media_.back());
  }
  // The terminal's Ctrl-C reaches the runs itself; any other stop is passed on, and so is one
  // that came while they were being started, which those started after it never got.
  const bool stoppedWhileStarting = StopSignalled();
  auto lastPlain = std::chrono::steady_clock::now();
  bool stopPassedOn = false;
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(lock_);
      if (readerEnded_.wait_for(guard, std::chrono::seconds(1),
                                [this] { return readersLeft_ == 0; })) {
        break;
      }
    }
    if ((stoppedWhileStarting || StopToPassOn()) && !stopPassedOn) {
      for (Medium& medium : media_) medium.child.RequestStop();
      stopPassedOn = true;
    }
    Show(&lastPlain);
  }
  for (std::thread& reader : readers_) reader.join();
  std::vector<int> statuses;
  for (Medium& medium : media_) {
    if (medium.started) {
      if (const unsigned code = medium.child.Wait(&medium.status)) {
        medium.status = kExitError;
        medium.text += "kestrum-cli: cannot learn how the run on '" + medium.directory +
                       "' ended: " + SystemErrorUtf8(code) + "\n";
      }
    }
    statuses.push_back(medium.status);
  }
  Show(&lastPlain);

  for (const Medium& medium : media_) {
    const std::string gap = &medium == &media_.front() ? "" : "\n";
    output_.Print(WideFromUtf8(gap + "== " + medium.directory + " ==\n" + medium.text));
  }
  const int status = WorstExitStatus(statuses);
  if (!options_.jsonPath) return status;
  const bool written = WriteResultFile("JSON result", *options_.jsonPath, ResultArray());
  return written || status != kExitNoError ? status : kExitError;
}

}  // namespace

int WorstExitStatus(const std::vector<int>& statuses) {
  static constexpr int kWorstFirst[] = {kExitDamaged, kExitError,    kExitRefused,
                                        kExitStopped, kExitUnproven, kExitNoError};
  size_t worst = std::size(kWorstFirst) - 1;
  for (int status : statuses) {
    const int* found = std::find(std::begin(kWorstFirst), std::end(kWorstFirst), status);
    const size_t rank =
        found == std::end(kWorstFirst) ? 1 : static_cast<size_t>(found - kWorstFirst);
    worst = std::min(worst, rank);
  }
  return kWorstFirst[worst];
}

int RunSeveralMedia(const CliOptions& options) { return SeveralMedia(options).Run(); }

std::string MediumResultJson(const std::string& directory, const std::string& json, int status) {
  if (IsJsonObject(json)) return json.substr(0, json.find_last_not_of(" \t\r\n") + 1);
  wchar_t text[kMessageChars];
  FormatText(text, kMessageChars, PickText(kNoResultText), status);
  const std::string result = ResultJson(
      {Outcome::kError, WideFromUtf8(directory), 0, TestProgress(), text, nullptr, std::nullopt});
  return result.substr(0, result.find_last_not_of('\n') + 1);
}
