// The quick probe on Windows, under Wine: an image file stands in for \\.\PhysicalDriveN (the
// system opens both alike). kestrum-cli started through ElevatedProgram, as the desktop program
// starts it, probes with its report and leaves every byte as it was; one killed midway leaves a
// journal that --restore puts back.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "platform/elevated_program.h"
#include "results/probe_report.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/state_directory.h"

namespace {

constexpr uint64_t MB = 1 << 20;

// An image of `bytes` bytes of noise: none of it looks like the probe's data.
void MakeImage(const std::string& path, uint64_t bytes) {
  std::ofstream image(FsPath(path), std::ios::binary);
  std::mt19937_64 noise(7);
  std::vector<uint64_t> piece(MB / 8);
  for (uint64_t done = 0; done < bytes; done += MB) {
    for (uint64_t& word : piece) word = noise();
    image.write(reinterpret_cast<const char*>(piece.data()), MB);
  }
}

std::vector<char> Contents(const std::string& path) {
  std::ifstream image(FsPath(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(image), std::istreambuf_iterator<char>()};
}

std::string ReadText(const std::string& path) {
  std::ifstream file(FsPath(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(ProbeImage, AnElevatedKestrumCliProbesItReportsAndLeavesEveryByte) {
  OwnStateDirectory state;
  ScratchDir dir;
  const std::string image = dir.File("a medium.img");  // a blank to quote
  MakeImage(image, 96 * MB);
  const std::vector<char> before = Contents(image);
  const std::string prefix = dir.File("the report");

  ElevatedProgram cli;
  ASSERT_EQ(cli.Start(KESTRUM_CLI, {"--probe", image, "--report-to", prefix}), 0u);
  int status = -1;
  ASSERT_EQ(cli.Wait(&status), 0u);
  EXPECT_EQ(ProbeOutcomeOfExitStatus(status), ProbeOutcome::kNoEvidence) << status;
  const std::string verdict = ReadText(prefix + ".verdict");
  EXPECT_NE(verdict.find("没有发现假容量的迹象"), std::string::npos) << verdict;
  EXPECT_NE(verdict.find("已全部恢复原样并核对无误"), std::string::npos) << verdict;
  EXPECT_TRUE(Contents(image) == before);
  EXPECT_TRUE(std::filesystem::is_empty(FsPath(state.journals())));

  // Options it does not know end it as refused: the exit status comes through.
  ElevatedProgram wrong;
  ASSERT_EQ(wrong.Start(KESTRUM_CLI, {"--no-such-option"}), 0u);
  ASSERT_EQ(wrong.Wait(&status), 0u);
  EXPECT_EQ(ProbeOutcomeOfExitStatus(status), ProbeOutcome::kRefused);
}

TEST(ProbeImage, WhatAProbeKilledMidwayLeftIsPutBackByRestore) {
  OwnStateDirectory state;
  ScratchDir dir;
  const std::string image = dir.File("medium.img");
  MakeImage(image, 512 * MB);
  const std::vector<char> before = Contents(image);

  // Killed as soon as its journal is in place, which is when it begins to write.
  RunChild(KESTRUM_CLI, {"--probe", image}, false, [&](ChildId child) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    namespace fs = std::filesystem;
    auto journaled = [&] {
      std::error_code error;
      for (const auto& entry : fs::directory_iterator(FsPath(state.journals()), error)) {
        if (entry.path().extension() == ".journal") return true;
      }
      return false;
    };
    while (!journaled() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    KillChild(child);
  });
  const ChildResult restore = RunChild(KESTRUM_CLI, {"--restore"});
  EXPECT_EQ(restore.status, 0) << restore.out << restore.err;
  EXPECT_TRUE(Contents(image) == before);
  EXPECT_TRUE(std::filesystem::is_empty(FsPath(state.journals())));
}

}  // namespace
