/*
 * Tests the helpers that end a run with an error and the text helpers around them.
 * `PostSystemError` and `PostEngineError` compose a message and throw a `WorkerExit` that carries
 * both the text and a `RunError` with the facts; `Thrown` catches it so the tests can inspect
 * both. Further tests cover trailing line-break stripping, choosing between the two language
 * variants of a text and replacing or removing the shared warning text.
 */
#include "engine/engine_error.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file.h"
#include "tests/support/session_fixture.h"

namespace {

// Each test starts from `ResetSession()`, since these tests set shared globals such as `Language`
// and the warning text.
class EngineError : public testing::Test {
 protected:
  void SetUp() override { ResetSession(); }
};

// What `post` throws to end the run.
template <typename Post>
WorkerExit Thrown(Post post) {
  // Only a `WorkerExit` is caught; any other exception leaves the test.
  try {
    post();
  } catch (const WorkerExit& exit) {
    return exit;
  }
  // If `post` returns without throwing, the failure is recorded but not fatal, and a default
  // `WorkerExit` is returned so the caller's comparisons still run.
  ADD_FAILURE() << "the run was not ended";
  return {};
}

}  // namespace

// Only a final "\r\n" counts: a lone "\n" stays, and of two trailing pairs only the last goes.
TEST_F(EngineError, StripsOneTrailingLineBreakOnly) {
  const struct {
    const wchar_t* text;
    const wchar_t* stripped;
  } cases[] = {
      {L"Access is denied.\r\n", L"Access is denied."},
      {L"two\r\n\r\n", L"two\r\n"},
      {L"line feed only\n", L"line feed only\n"},
      {L"\r\n", L""},
      {L"\n", L"\n"},
      {L"", L""},
  };
  for (const auto& c : cases) {
    std::wstring text = c.text;
    // It works in place on the buffer, so the result is read back through `c_str()`, which stops
    // at the first terminator, rather than by the string's length.
    StripTrailingLineBreak(text.data());
    EXPECT_EQ(std::wstring(text.c_str()), c.stripped);
  }
}

TEST_F(EngineError, SystemErrorAddsTheDescriptionAndTheCodeInDecimal) {
  // `PickText` picks one of the two variants by `Language`; its `%ls` is filled with the path.
  const TextPair message = {L"无法创建文件 '%ls'", L"無法創建檔案 '%ls'"};
  for (int language : {0, 1}) {
    Language = language;
    const WorkerExit exit = Thrown([&] {
      PostSystemError({RunErrorKind::kCreate, 1}, kErrorIo, PickText(message), L"/media/usb/1.kst");
    });
    const std::wstring expected = std::wstring(language == 1 ? L"無法創建檔案" : L"无法创建文件") +
                                  L" '/media/usb/1.kst'\r\n(" + SystemText(kErrorIo) + L" Code " +
                                  std::to_wstring(kErrorIo) + L")\r\n";
    EXPECT_EQ(exit.text.Get(), expected);
    // The facts travel beside the text, with the code the text quotes.
    EXPECT_EQ(exit.error, (RunError{RunErrorKind::kCreate, 1, std::nullopt, kErrorIo}));
  }
}

TEST_F(EngineError, EngineErrorStoresTheMessageCutToItsBuffer) {
  const WorkerExit exit = Thrown([] {
    // The message is formatted printf-style, here `%llu` with `3ULL`.
    PostEngineError({RunErrorKind::kMissingData, 2}, L"预期 %llu MByte", 3ULL);
  });
  EXPECT_EQ(exit.text.Get(), std::wstring(L"预期 3 MByte"));
  EXPECT_EQ(exit.error, (RunError{RunErrorKind::kMissingData, 2}));

  // 5000 characters is more than the message buffer holds; only the first `kMessageChars - 1` are
  // kept, leaving room for the terminator.
  const std::wstring huge(5000, L'字');
  const WorkerExit cut =
      Thrown([&] { PostEngineError({RunErrorKind::kSize}, L"%ls", huge.c_str()); });
  EXPECT_EQ(cut.text.Get(), huge.substr(0, kMessageChars - 1));
}

TEST_F(EngineError, LanguageOtherThanOneSelectsTheFirstVariant) {
  const TextPair text = {L"简", L"繁"};
  const struct {
    int language;
    const wchar_t* expected;
  } cases[] = {{0, L"简"}, {1, L"繁"}, {2, L"简"}, {-1, L"简"}};
  for (const auto& c : cases) {
    Language = c.language;
    EXPECT_EQ(std::wstring(PickText(text)), c.expected);
  }
}

TEST_F(EngineError, WarningTextIsReplacedAndRemoved) {
  // A second call replaces the first text rather than appending to it.
  SetWarningText(L"first");
  SetWarningText(L"second");
  EXPECT_EQ(std::wstring(CopyWarningText().Get()), L"second");
  // Passing null removes the warning, after which the copy holds a null pointer.
  SetWarningText(nullptr);
  EXPECT_EQ(CopyWarningText().Get(), nullptr);
}
