// Where kestrum-cli writes what a run leaves for scripts: the JSON result and the chart. Main
// thread.
#pragma once

#include <string>

// Writes `text` to `path` (- for standard output); says so on standard error, naming `what`,
// where it cannot. Returns whether it was written.
bool WriteResultFile(const char* what, const std::string& path, const std::string& text);
