// kestrum-cli with several directories: each medium is tested at the same time by a kestrum-cli
// of its own (the session is one per process), which this one starts, shows one live line of
// and collects the result of. Refuses two directories on one file system. Main thread, with a
// reading thread for each stream of each child.
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"

// Tests the media of `options.directories` and returns the worst of their exit statuses.
int RunSeveralMedia(const CliOptions& options);

// The worst of exit statuses: damage found (1) before an error (2), a refusal (3), a stop
// (130), an unproven run (4) and a clean one (0); any other status counts as an error.
int WorstExitStatus(const std::vector<int>& statuses);

// What the run on `directory` leaves in the JSON array: its own result `json`, the JSON it wrote
// to its standard output, where that is one complete object; else, for a run that ended without
// one (it could not be started, it was killed, or what it wrote was cut short), an object with
// outcome `error` whose text names its exit `status`.
std::string MediumResultJson(const std::string& directory, const std::string& json, int status);
