// What kestrum-cli on several media puts into its JSON array: a run's own result only where it
// is one complete object, else an error entry; and the worst of the runs' exit statuses.
#include "cli/several_media.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "cli/json_check.h"
#include "cli/json_result.h"
#include "engine/session.h"

namespace {

// The result of a clean run of 2 MByte as a run writes it, its map included.
std::string CleanRunJson() {
  TestProgress progress;
  progress.writeStarted = progress.verifyStarted = true;
  progress.writtenMB = progress.verifiedMB = 2;
  progress.okSectors = 4096;
  progress.readsFromMedium = true;
  RunMap map;
  map.Plan(2);
  for (size_t i = 0; i < map.slices; ++i) map.slice[i] = {1, 1000, 1, 2000, 2048, 0, 0, 0, 0};
  return ResultJson({Outcome::kCompleted, L"/media/U盘 \"a\\b\"", 2, progress, nullptr, nullptr,
                     std::nullopt, map});
}

}  // namespace

TEST(JsonCheck, TakesOneCompleteObjectOnly) {
  const struct {
    const char* text;
    bool object;
  } cases[] = {
      {"{}", true},
      {" \t\r\n{ }\n\n", true},
      {R"({"a":1,"b":[true,false,null,-0.5e+3,0,1E2],"c":{"d":[]},"e":"}{\"\\\/\b\f\n\r\t\u00e9"})",
       true},
      {"{\"\xe7\x9b\x98\":\"\xf0\x9f\x92\xbe\"}", true},
      {"", false},
      {"  \n", false},
      {"[]", false},
      {"\"a\"", false},
      {"1", false},
      {"{}{}", false},
      {"{} x", false},
      {"{\"a\":1", false},
      {"{\"a\":\"}", false},
      {"{\"a\":}", false},
      {"{\"a\" 1}", false},
      {"{a:1}", false},
      {"{\"a\":01}", false},
      {"{\"a\":1.}", false},
      {"{\"a\":1e}", false},
      {"{\"a\":+1}", false},
      {"{\"a\":1,}", false},
      {"{\"a\":[1,]}", false},
      {"{\"a\":tru}", false},
      {"{\"a\":\"\\x\"}", false},
      {"{\"a\":\"\\u00g0\"}", false},
      {"{\"a\":\"tab\there\"}", false},
      {"no result {", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsJsonObject(c.text), c.object) << c.text;
  }
  // Nesting is bounded, so that no text can exhaust the stack.
  const auto nested = [](int depth) {
    std::string text = "{\"a\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
    return text;
  };
  EXPECT_TRUE(IsJsonObject(nested(64)));
  EXPECT_FALSE(IsJsonObject(nested(65)));
  EXPECT_FALSE(IsJsonObject(std::string(100000, '[')));
}

// A run killed while it wrote its result leaves any start of it: none passes.
TEST(JsonCheck, EveryCutOfARealResultIsRefused) {
  const std::string json = CleanRunJson();
  ASSERT_TRUE(nlohmann::json::accept(json)) << json;
  EXPECT_TRUE(IsJsonObject(json));
  for (size_t length = 0; length < json.size(); ++length) {
    const std::string cut = json.substr(0, length);
    // White space alone at the end is no cut.
    if (cut.find_last_not_of(" \n") == json.find_last_not_of(" \n")) continue;
    EXPECT_FALSE(IsJsonObject(cut)) << cut;
  }
}

TEST(SeveralMedia, ARunsResultGoesIntoTheArrayOnlyWhole) {
  // As a run writes it: the object, then a line end, which the array leaves out.
  const std::string json = CleanRunJson();
  ASSERT_EQ(json.back(), '\n');
  EXPECT_EQ(MediumResultJson("/media/a", json, 0), json.substr(0, json.size() - 1));

  const struct {
    const char* name;
    std::string output;
    int status;
    const char* text;
  } cases[] = {
      {"nothing", "", 143, "此媒介的测试没有给出结果 (退出状态 143)"},
      {"cut off", json.substr(0, json.size() / 2), 137, "此媒介的测试没有给出结果 (退出状态 137)"},
      {"a brace and no object", "{", 0, "此媒介的测试没有给出结果 (退出状态 0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string entry = MediumResultJson("/media/b", c.output, c.status);
    const nlohmann::json r = nlohmann::json::parse(entry);
    EXPECT_EQ(r["outcome"], "error");
    EXPECT_EQ(r["target"], "/media/b");
    EXPECT_EQ(r["errorText"], c.text);
    EXPECT_NE(entry.back(), '\n');
  }
}

TEST(SeveralMedia, TheWorstExitStatusWins) {
  const struct {
    std::vector<int> statuses;
    int worst;
  } cases[] = {
      {{0, 0}, 0},   {{0, 4}, 4},       {{4, 130}, 130}, {{130, 3}, 3}, {{3, 2}, 2},
      {{2, 1}, 1},   {{1, 0}, 1},       {{0, 143}, 2},  // no status of a run: an error
      {{0, 137}, 2}, {{130, 130}, 130},
  };
  for (const auto& c : cases) EXPECT_EQ(WorstExitStatus(c.statuses), c.worst);
}
