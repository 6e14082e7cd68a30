/*
 * Runs a program of the build as a child process on one directory and hands back its exit status,
 * its parsed JSON result and its standard error. On POSIX it can also stop a writing run by
 * killing it partway through its second file.
 */
#include "tests/support/cli_json.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

CliJsonRun RunCliWithJson(const std::string& program, const std::string& directory,
                          std::vector<std::string> options, const std::optional<UserIds>& user) {
  options.insert(options.end(), {"--json", "-", directory});
  const ChildResult child = RunChild(program, options, false, {}, user);
  // Passing allow_exceptions as false turns unparsable output into a discarded value instead of an
  // exception, and the next line checks for that value.
  CliJsonRun run{child.status, nlohmann::json::parse(child.out, nullptr, false), child.err};
  EXPECT_FALSE(run.result.is_discarded()) << "no JSON result:\n" << child.out << child.err;
  return run;
}

#ifndef _WIN32
int KillWritingInSecondFile(const std::string& program, const std::string& directory,
                            std::vector<std::string> options, uint64_t secondFileMB) {
  const std::filesystem::path second = std::filesystem::path(directory) / "2.kst";
  options.push_back(directory);
  const ChildResult child = RunChild(program, options, false, [&](ChildId id) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    std::error_code error;
    // While 2.kst does not exist yet, file_size sets the error and returns the largest uintmax_t,
    // so the "|| error" keeps the loop waiting. secondFileMB << 20 is in bytes: 3 gives 3145728.
    while (std::filesystem::file_size(second, error) < (secondFileMB << 20) || error) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "2.kst never reached " << secondFileMB << " MByte";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The child is killed after a timeout too, so it never runs on and RunChild can finish
    // collecting its output.
    KillChild(id);
  });
  return child.status;
}
#endif
