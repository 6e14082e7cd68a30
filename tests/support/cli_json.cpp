#include "tests/support/cli_json.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/file.h"
#include "platform/text.h"

CliJsonRun RunCliWithJson(const std::string& program, const std::string& directory,
                          std::vector<std::string> options, const std::optional<UserIds>& user) {
  options.insert(options.end(), {"--json", "-", directory});
  const ChildResult child = RunChild(program, options, false, {}, user);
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
    while (std::filesystem::file_size(second, error) < (secondFileMB << 20) || error) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "2.kst never reached " << secondFileMB << " MByte";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    KillChild(id);
  });
  // The kernel ends a killed process's writes in flight (io_uring) shortly after the process;
  // until then they hold the file, and its lock.
  const std::wstring name = WideFromUtf8(second.string());
  for (int tries = 0; tries < 10000; ++tries) {
    File file;
    if (file.Open(name.c_str(), File::Mode::kOpenExistingRead) != kErrorBusy) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return child.status;
}
#endif
