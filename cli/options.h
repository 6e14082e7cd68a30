// The command line of kestrum-cli: one table of options drives both the parsing and --help.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "resources/version.h"

struct CliOptions {
  std::string directory;           // the target directory, as given
  bool verifyOnly = false;         // verify the test files already there
  std::optional<uint64_t> sizeMB;  // MByte; all free space when absent
  bool continueWrite = false;      // write on after the test files of a write that ended early
  bool endless = false;
  bool writeAll = false;                // write on after a sample check found data lost
  int language = 0;                     // the text variant, 0 or 1
  std::optional<std::string> jsonPath;  // "-" for standard output
  std::optional<std::string> mapPath;   // the chart of the run by position, as SVG
  bool help = false;
  bool version = false;
};

// Parses the arguments after the program's name. Returns false with a one-line `error` for an
// unknown option, a missing or bad value (a size that is not a whole number of MByte), or a
// missing or extra directory.
bool ParseOptions(int argc, const char* const argv[], CliOptions* options, std::string* error);

// The text of --help.
std::string HelpText();

inline constexpr const char* kVersionText = "kestrum-cli " KESTRUM_VERSION "\n";
