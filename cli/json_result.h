// The machine-readable result of a kestrum-cli run, written when the run ends or its start is
// refused.
#pragma once

#include <optional>
#include <string>

#include "engine/session.h"
#include "results/completion.h"

// The `error` object: what ended the run, or why it was refused (cli/error_kinds.h names it).
struct ErrorFacts {
  const char* kind;
  uint64_t fileNumber = 0;  // 0 for none
  std::optional<uint64_t> offset = std::nullopt;
  std::optional<unsigned> systemCode = std::nullopt;
};

struct RunResult {
  Outcome outcome;             // how the run ended
  std::wstring target;         // the directory tested
  uint64_t sizeMB;             // the run's size once prepared; what a refused start requested
  TestProgress progress;       // settled: copied after the worker's notification
  const wchar_t* errorText;    // the error that ended the run or the refusal; null for none
  const wchar_t* warningText;  // the partial-capacity warning; null for none
  std::optional<ErrorFacts> error;
  RunMap map = {};                 // the run by position; no slices for a refused start
  uint64_t continuedFromMB = 0;    // the test data a continued write kept; 0 for none
  bool testFilesEndEarly = false;  // a verify-only run's test files end inside their last one
};

// `text` as a JSON string of valid UTF-8; null for none.
std::string Quoted(const wchar_t* text);

// One JSON object, with the names the program uses for its values (docs/cli.md lists them).
std::string ResultJson(const RunResult& result);
