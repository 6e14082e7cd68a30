// The command line of kestrum-cli: one table of options drives both the parsing and --help.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "resources/version.h"

struct CliOptions {
  std::vector<std::string> directories;  // the target directories, as given, in order
  // The options that the run on each medium takes, as "--name" or "--name=value": all but the
  // result files, which a run on several media writes for all of them.
  std::vector<std::string> eachMediumArguments;
  bool verifyOnly = false;         // verify the test files already there
  std::optional<uint64_t> sizeMB;  // MByte; all free space when absent
  bool continueWrite = false;      // write on after the test files of a write that ended early
  bool endless = false;
  bool writeAll = false;                // write on after a sample check found data lost
  int language = 0;                     // the text variant, 0 or 1
  std::optional<std::string> jsonPath;  // "-" for standard output
  std::optional<std::string> mapPath;   // the chart of the run by position, as SVG
  // Internal, for the run on one of several media: the live line once a second, as a line of
  // its own behind kProgressMark, for the kestrum-cli that started it.
  bool progressLines = false;
  // The quick probe of a whole device instead of a test of directories; and putting back what
  // probes that were cut off left in their journals.
  std::optional<std::string> probeDevice;
  bool restore = false;
  // Internal, for the desktop program that started this probe or restore elevated: the prefix
  // of the files it reports through (results/probe_report.h).
  std::optional<std::string> reportPrefix;
  bool help = false;
  bool version = false;
};

// Parses the arguments after the program's name. Returns false with a one-line `error` for an
// unknown option, a missing or bad value (a size that is not a whole number of MByte), no
// directory, or an option that takes one directory given with several.
bool ParseOptions(int argc, const char* const argv[], CliOptions* options, std::string* error);

// The text of --help.
std::string HelpText();

// What begins a live line that a run on one of several media prints with --progress-lines.
inline constexpr char kProgressMark = '\x1e';

inline constexpr const char* kVersionText = "kestrum-cli " KESTRUM_VERSION "\n";
