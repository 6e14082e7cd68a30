/*
 * Parses kestrum-cli's arguments and writes its --help from the single table kOptions, where each
 * entry either sets a bool field through a member pointer or stores a value through its apply
 * function. ParseOptions walks the arguments once, filling CliOptions and copying the options
 * marked forEachMedium into eachMediumArguments. It then checks the combinations as a whole, and
 * the first check that fails gives the error. HelpText lists the visible entries of the same table
 * in table order, so an entry added there is both accepted and shown.
 */
#include "cli/options.h"

#include <cstring>

#include "platform/text.h"
#include "target/start_run.h"

namespace {

// Each entry in kOptions sets exactly one of `flag` and `apply`. ParseOptions tests `flag` first
// and otherwise calls `apply`, so an entry with neither would call a null function.
struct OptionSpec {
  const char* name;
  const char* value = nullptr;  // the value's name, or null for a flag
  // Printed after the padded name in HelpText; it is empty only for hidden entries, which HelpText
  // skips.
  const char* help;
  bool CliOptions::*flag = nullptr;  // what a flag sets
  // Stores an option's value; false for a value it does not take, which `takes` names.
  bool (*apply)(CliOptions& options, const std::string& value) = nullptr;
  // Completes the message "takes ..., not '...'", which is built only when apply returns false.
  const char* takes = nullptr;
  bool forEachMedium = true;  // passed on to the run on each of several media
  bool hidden = false;        // kestrum-cli's own, left out of --help
  bool testOnly = false;      // for a test of directories: refused with --probe and --restore
};

// The table order is both the --help order and the search order. The names are unique, so the
// first match in FindOption is the only one.
const OptionSpec kOptions[] = {
    {.name = "--verify-only",
     .help = "verify the test files already in DIR instead of writing new ones",
     .flag = &CliOptions::verifyOnly,
     .testOnly = true},
    {.name = "--size",
     .value = "MBYTE",
     .help = "write and verify MBYTE MByte instead of all free space",
     .apply =
         [](CliOptions& o, const std::string& v) {
           // The size field's own reading, so that both front ends take the same sizes.
           o.sizeMB = ParseSizeMB(WideFromUtf8(v));
           // A text that ParseSizeMB does not read leaves sizeMB empty, so the option fails with
           // the `takes` message.
           return o.sizeMB.has_value();
         },
     .takes = "a whole number of MByte",
     .testOnly = true},
    {.name = "--continue",
     .help = "write on after the test files of a write that ended early, up to --size MByte in "
             "all (or all free space), then verify them all; without test files, write new ones",
     .flag = &CliOptions::continueWrite,
     .testOnly = true},
    {.name = "--endless",
     .help = "repeat the verify pass until stopped or until it finds a wrong bit",
     .flag = &CliOptions::endless,
     .testOnly = true},
    {.name = "--write-all",
     .help = "write all the data even after a check while writing found the medium losing data",
     .flag = &CliOptions::writeAll,
     .testOnly = true},
    {.name = "--probe",
     .value = "DEVICE",
     .help = "probe the whole device DEVICE (/dev/sdX) for a fake capacity in a minute or two "
             "instead of testing directories; its data is journaled and put back",
     .apply =
         [](CliOptions& o, const std::string& v) {
           // The empty device is stored but fails the option, so parsing stops before it is used.
           o.probeDevice = v;
           return !v.empty();
         },
     .takes = "a device",
     .forEachMedium = false},
    {.name = "--restore",
     .help = "put back the data of every probe that a crash, a power cut or a pulled device "
             "cut off, from its journal",
     .flag = &CliOptions::restore,
     .forEachMedium = false},
    {.name = "--lang",
     .value = "0|1",
     .help = "texts in simplified (0, the default) or traditional (1) Chinese",
     .apply =
         [](CliOptions& o, const std::string& v) {
           // Only the exact texts "0" and "1" pass; for example "01" or " 1" is refused.
           if (v != "0" && v != "1") return false;
           o.language = v == "1" ? 1 : 0;
           return true;
         },
     .takes = "0 or 1"},
    {.name = "--json",
     .value = "FILE",
     .help = "write the result as JSON to FILE when the run ends (- for standard output)",
     .apply =
         [](CliOptions& o, const std::string& v) {
           // Any text is taken, "-" included. --json and --map leave `takes` null, which is read
           // only when apply fails, and their apply never fails.
           o.jsonPath = v;
           return true;
         },
     .forEachMedium = false},
    {.name = "--map",
     .value = "FILE",
     .help = "write the chart of the run by position (speeds and damage) as SVG to FILE when "
             "the run ends",
     .apply =
         [](CliOptions& o, const std::string& v) {
           o.mapPath = v;
           return true;
         },
     .forEachMedium = false,
     .testOnly = true},
    {.name = "--progress-lines",
     .help = "",
     .flag = &CliOptions::progressLines,
     .forEachMedium = false,
     .hidden = true},
    {.name = "--report-to",
     .value = "PREFIX",
     .help = "",
     .apply =
         [](CliOptions& o, const std::string& v) {
           // An empty prefix is refused, since the prefix names the report files.
           o.reportPrefix = v;
           return !v.empty();
         },
     .takes = "a path",
     .forEachMedium = false,
     .hidden = true},
    {.name = "--help", .help = "show this help", .flag = &CliOptions::help, .forEachMedium = false},
    {.name = "--version",
     .help = "show the version",
     .flag = &CliOptions::version,
     .forEachMedium = false},
};

// Matches whole names only, so no abbreviation is accepted: "--siz" is unknown. The pointer points
// into the static table and stays valid for the whole run.
const OptionSpec* FindOption(const std::string& name) {
  for (const OptionSpec& option : kOptions) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

}  // namespace

// Each argument is either a positional directory, "--", or an option with its value attached after
// '=' or taken from the next argument. A repeated value option keeps its last value, but both
// copies go into eachMediumArguments.
bool ParseOptions(int argc, const char* const argv[], CliOptions* options, std::string* error) {
  bool optionsEnded = false;
  // Kept so that the probing check can name the option it refuses.
  const char* testOption = nullptr;  // the first option given that only a test takes
  for (int i = 0; i < argc; ++i) {
    const std::string argument = argv[i];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
      continue;
    }
    // After "--", an empty argument, anything not starting with '-', and a lone "-" all count as
    // directories. So "--" allows a directory whose name starts with '-'.
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      options->directories.push_back(argument);
      continue;
    }
    // Splits at the first '=', so values may contain '='. For example, "--json=a=b.json" gives the
    // name "--json" and the value "a=b.json". Without '=', npos makes the name the whole argument.
    const size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const OptionSpec* option = FindOption(name);
    if (option == nullptr) {
      *error = "unknown option '" + name + "'";
      return false;
    }
    // Only the first test-only option is kept; later ones do not replace it.
    if (option->testOnly && testOption == nullptr) testOption = option->name;
    if (option->flag != nullptr) {
      // A flag written with a value, such as "--endless=1", is refused rather than read as true.
      if (equals != std::string::npos) {
        *error = "option '" + name + "' takes no value";
        return false;
      }
      // Sets the bool field that the entry's member pointer names. Repeating a flag leaves it
      // true.
      options->*option->flag = true;
      if (option->forEachMedium) options->eachMediumArguments.push_back(name);
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      *error = "option '" + name + "' needs a value (" + option->value + ")";
      return false;
    }
    if (!option->apply(*options, value)) {
      *error = "option '" + name + "' takes " + option->takes + ", not '" + value + "'";
      return false;
    }
    // The pair goes on as one argument, "--name=value", so the run on each medium reads the value
    // even when it begins with '-'. For example, "--size 512" is passed on as "--size=512".
    if (option->forEachMedium) options->eachMediumArguments.push_back(name + "=" + value);
  }
  // Any probe device given counts as probing, even one with an empty name, although apply has
  // already refused that case.
  const bool probing = options->probeDevice || options->restore;
  // The checks run in this order and the first that fails decides the error. So "--probe X
  // --restore DIR" reports the directory, not the exclusion.
  if (probing && !options->directories.empty()) {
    *error = "options '--probe' and '--restore' take no directory";
    return false;
  }
  // Test-only options such as --size or --map make no sense for a device probe or a restore, so
  // the first one given is named in the error.
  if (probing && testOption != nullptr) {
    *error = std::string("option '") + testOption +
             "' goes with a test of directories, not with '--probe' or '--restore'";
    return false;
  }
  if (options->probeDevice && options->restore) {
    *error = "options '--probe' and '--restore' exclude each other";
    return false;
  }
  if (options->reportPrefix && !probing) {
    *error = "option '--report-to' goes with '--probe' or '--restore'";
    return false;
  }
  // --help or --version alone needs no directory; probing never takes one.
  if (options->directories.empty() && !probing && !options->help && !options->version) {
    *error = "no directory given (see --help)";
    return false;
  }
  // The chart is drawn for one run, and --map is not passed on to the runs on several media.
  if (options->directories.size() > 1 && options->mapPath) {
    *error =
        "option '--map' takes one directory, not " + std::to_string(options->directories.size());
    return false;
  }
  // Continuing writes new test files while --verify-only writes none, so the two options cannot be
  // combined.
  if (options->continueWrite && options->verifyOnly) {
    *error = "options '--continue' and '--verify-only' exclude each other";
    return false;
  }
  return true;
}

// Built from kOptions on each call, so the option list always follows the table.
std::string HelpText() {
  std::string text =
      "Usage: kestrum-cli [OPTIONS] DIR [DIR ...]\n"
      "       kestrum-cli [--lang 0|1] [--json FILE] --probe DEVICE\n"
      "       kestrum-cli [--lang 0|1] --restore\n"
      "Tests the medium that holds DIR: writes test files 1.kst, 2.kst, ... into DIR and reads\n"
      "them back, or verifies the test files already there, and reports every damaged sector.\n"
      "Several directories, one on each medium, are tested at the same time, each by a\n"
      "kestrum-cli of its own: one live line and one result for each, in the order given, the\n"
      "JSON result an array of theirs, and the exit status the worst of theirs (1, then 2, 3,\n"
      "130, 4, 0). Two directories on one file system are refused.\n"
      "\nOptions:\n";
  // Each visible entry becomes a line with two leading spaces, the name and value, then the help
  // text.
  for (const OptionSpec& option : kOptions) {
    if (option.hidden) continue;
    std::string name =
        std::string(option.name) + (option.value ? std::string(" ") + option.value : "");
    // Pads the name to at least 18 columns, and always leaves at least two spaces after it.
    // "--size MBYTE" has 12 characters and gets 6 spaces; a 20-character name would get 2.
    name.resize(std::max<size_t>(name.size() + 2, 18), ' ');
    text += "  " + name + option.help + "\n";
  }
  // The exit statuses listed here are the ones cli/outcome.h and WorstExitStatus use.
  text +=
      "\nWhile writing, each time a test file of 1024 MByte is complete, a small sample of the\n"
      "data written so far is read back from the medium. When some of it is lost, the medium\n"
      "stores less than it claims: writing ends there (unless --write-all) and the data written\n"
      "is verified. Where the reads may be answered from the system's memory, no sample is read.\n"
      "\nThe quick probe (--probe DEVICE) writes a few hundred MByte at random places over the\n"
      "whole device and reads them back past every cache, after keeping what they held in a\n"
      "journal in $XDG_STATE_HOME/kestrum (~/.local/state/kestrum). It finds the fakes that lose\n"
      "or wrap around what is written past their real size, and estimates that size; it can\n"
      "never prove a device sound, so \"no evidence\" calls for the full test. It refuses a\n"
      "partition, a device with a mounted file system, the system's own disks and devices under\n"
      "64 MiB. At its end, or when stopped, the data is put back and read back, and the journal\n"
      "removed. Exit status: 1 fake found, 0 no evidence, 2 error, 3 refused, 130 stopped.\n"
      "--restore puts back what a cut-off probe left: 0 when every journal was put back and\n"
      "checked, 2 when a device is missing (its journal is kept), 3 when a device does not\n"
      "match its journal. Until then every other run says so first on standard error.\n"
      "\nCtrl-C or SIGTERM stops a run as the Stop button does: the file in use is closed and the\n"
      "test files written so far stay.\n"
      "\nA write cut off by a stop, a crash or a power cut leaves its test files. --verify-only\n"
      "checks them and says when they end inside their last file; --continue writes on after\n"
      "them and then verifies them all. Only the start of one run is continued: 1.kst, 2.kst,\n"
      "... of 1024 MByte each, the last a whole number of MByte whose last MByte reads back\n"
      "intact, and no gap in the numbers; any other files are refused with the reason.\n"
      "\nExit status:\n"
      "  0    no error found, every read answered by the medium\n"
      "  1    damaged sectors or data lost while writing found (also when the run then ended by\n"
      "       an error or was stopped)\n"
      "  2    the run ended by an error, or could not start because the medium went away\n"
      "  3    refused before starting: bad arguments, two directories on one file system, test\n"
      "       files present or damaged or with a gap in their numbers, no test files to verify,\n"
      "       an inaccessible directory, a file instead of a directory, a directory this user\n"
      "       cannot write into, a size of zero or too large, nothing to continue\n"
      "  4    no error found, but the reads may have been answered from the system's memory\n"
      "       rather than the medium (a file system served by a process whose device this user\n"
      "       may not read, a network or memory file system): replug the medium and verify\n"
      "       again, or run as a user who may read the device\n"
      "  130  stopped\n";
  return text;
}
