// How a kestrum-cli run ends on the outside: each outcome (results/completion.h) with its name in
// the JSON result and its exit status, from one table. Main thread.
#pragma once

#include <cstddef>

#include "cli/kind_table.h"
#include "results/completion.h"

// Exit statuses.
inline constexpr int kExitNoError = 0;
inline constexpr int kExitDamaged = 1;
inline constexpr int kExitError = 2;
inline constexpr int kExitRefused = 3;   // also for bad arguments
inline constexpr int kExitUnproven = 4;  // no damage found, but the medium may not have answered
inline constexpr int kExitStopped = 130;

struct OutcomeEntry {
  Outcome kind;
  const char* name;  // stored results and scripts rely on these names: docs/cli.md lists them
  int exitStatus;
};

// Every Outcome, in its order.
inline constexpr OutcomeEntry kOutcomes[] = {
    {Outcome::kCompleted, "completed", kExitNoError},
    {Outcome::kUnproven, "unproven", kExitUnproven},
    {Outcome::kDamaged, "damaged", kExitDamaged},
    {Outcome::kError, "error", kExitError},
    {Outcome::kStopped, "stopped", kExitStopped},
    {Outcome::kRefused, "refused", kExitRefused},
};

static_assert(EveryKindInOrder(kOutcomes, Outcome::kRefused));

constexpr const char* OutcomeName(Outcome outcome) {
  return kOutcomes[static_cast<size_t>(outcome)].name;
}
constexpr int ExitStatus(Outcome outcome) {
  return kOutcomes[static_cast<size_t>(outcome)].exitStatus;
}
