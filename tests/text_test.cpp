#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/memory_dialog.h"

namespace {

// A text with characters of one, and on Windows two, wchar_t: U+1F4BE and the CJK ideograph
// U+20000 of plane 2 take a surrogate pair there.
const std::wstring kMixed = L"a\U0001F4BE盘\U00020000\U00020000b";

// The offsets in `text` at which a cut splits no character, worked out from the encoding.
std::vector<size_t> Boundaries(const std::wstring& text) {
  std::vector<size_t> boundaries;
  for (size_t i = 0; i <= text.size(); ++i) {
    const bool insidePair = i > 0 && i < text.size() && text[i - 1] >= 0xD800 &&
                            text[i - 1] < 0xDC00 && text[i] >= 0xDC00 && text[i] < 0xE000;
    if (!insidePair) boundaries.push_back(i);
  }
  return boundaries;
}

// The longest cut of `text` into `capacity` characters with the terminator.
std::wstring LongestCut(const std::wstring& text, size_t capacity) {
  size_t length = 0;
  for (size_t boundary : Boundaries(text)) {
    if (boundary < capacity) length = boundary;
  }
  return text.substr(0, length);
}

}  // namespace

TEST(FormatText, CutsAtTheCapacityAndAlwaysTerminates) {
  wchar_t buffer[8];
  for (wchar_t& c : buffer) c = L'#';
  EXPECT_FALSE(FormatText(buffer, 8, L"无法%ls %llx", L"打开文件", 0x1fULL));
  EXPECT_EQ(std::wstring(buffer), L"无法打开文件 ");

  EXPECT_TRUE(FormatText(buffer, 8, L"%ls", L"1234567"));
  EXPECT_EQ(std::wstring(buffer), L"1234567");
  EXPECT_FALSE(FormatText(buffer, 8, L"%ls", L"12345678"));
  EXPECT_EQ(std::wstring(buffer), L"1234567");
}

TEST(FormatText, EveryFormatOfTheProgramGivesTheSameTextOnEveryPlatform) {
  // The conversions the engine, the formatters and the reports use, as C99 defines them.
  auto formatted = [](const wchar_t* format, auto... args) {
    wchar_t buffer[100];
    EXPECT_TRUE(FormatText(buffer, 100, format, args...));
    return std::wstring(buffer);
  };
  EXPECT_EQ(formatted(L"%ls|%ls", L"U盘", kMixed.c_str()), L"U盘|" + kMixed);
  EXPECT_EQ(formatted(L"%llu %llu", 0ull, 18446744073709551615ull), L"0 18446744073709551615");
  EXPECT_EQ(formatted(L"0x%016llx 0x%llx %lld", 0x1full, 0xFEDCBA9876543210ull, -5ll),
            L"0x000000000000001f 0xfedcba9876543210 -5");
  EXPECT_EQ(formatted(L"%llu:%02llu %lcByte (Code %u)", 7ull, 5ull, L'G', 4294967295u),
            L"7:05 GByte (Code 4294967295)");
}

TEST(FormatText, ACutNeverSplitsACharacter) {
  for (size_t capacity = 1; capacity <= kMixed.size() + 1; ++capacity) {
    SCOPED_TRACE(capacity);
    std::vector<wchar_t> formatted(capacity, L'#'), copied(capacity, L'#');
    const bool fits = capacity > kMixed.size();
    EXPECT_EQ(FormatText(formatted.data(), capacity, L"%ls", kMixed.c_str()), fits);
    EXPECT_EQ(std::wstring(formatted.data()), LongestCut(kMixed, capacity));
    EXPECT_EQ(CopyText(copied.data(), capacity, kMixed.c_str()), fits);
    EXPECT_EQ(std::wstring(copied.data()), LongestCut(kMixed, capacity));
  }
  // A text of pairs only, and a cut one short of its end.
  const std::wstring pairs = L"\U0001F4BE\U0001F4BE";
  wchar_t buffer[4];
  CopyText(buffer, 4, pairs.c_str());
  EXPECT_EQ(std::wstring(buffer), LongestCut(pairs, 4));
  EXPECT_EQ(std::wstring(buffer), kWideTextIsUtf16 ? L"\U0001F4BE" : pairs);
}

TEST(FixedText, HoldsNoneUntilSetAndCutsLongTexts) {
  FixedText<4> text;
  EXPECT_EQ(text.Get(), nullptr);
  text.Set(L"");
  ASSERT_NE(text.Get(), nullptr);
  EXPECT_EQ(std::wstring(text.Get()), L"");
  text.Set(L"警告警告");
  EXPECT_EQ(std::wstring(text.Get()), L"警告警");
  text.Set(L"警告\U00020000");
  EXPECT_EQ(std::wstring(text.Get()), LongestCut(L"警告\U00020000", 4));
  text.Clear();
  EXPECT_EQ(text.Get(), nullptr);
}

TEST(MemoryDialog, ASelectionEndsBetweenWholeCharacters) {
  MemoryDialog dialog;
  dialog.SetText(1, kMixed.c_str());
  for (int last = 0; last <= static_cast<int>(kMixed.size()); ++last) {
    dialog.SelectText(1, 0, last);
    dialog.CopySelection(1);
    EXPECT_EQ(dialog.clipboard, LongestCut(kMixed, static_cast<size_t>(last) + 1)) << last;
  }
}

TEST(PathEncoding, CharactersOfEveryPlaneConvertBothWays) {
  const struct {
    std::wstring wide;
    std::string utf8;
  } cases[] = {
      {L"/media/U盘", "/media/U\xe7\x9b\x98"},
      {L"\U0001F4BE", "\xf0\x9f\x92\xbe"},
      {L"\U00020000", "\xf0\xa0\x80\x80"},
      {L"\U0010FFFF", "\xf4\x8f\xbf\xbf"},
      {kMixed,
       "a\xf0\x9f\x92\xbe\xe7\x9b\x98\xf0\xa0\x80\x80\xf0\xa0\x80\x80"
       "b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8FromWide(c.wide.c_str()), c.utf8);
    EXPECT_EQ(ValidUtf8FromWide(c.wide.c_str()), c.utf8);
    EXPECT_EQ(WideFromUtf8(c.utf8), c.wide);
  }
}

#ifdef _WIN32

TEST(PathEncoding, EveryUtf16NameSurvivesTheRoundTrip) {
  // Windows names are UTF-16 that need not be valid: a lone surrogate travels as WTF-8.
  const std::wstring cases[] = {
      L"E:\\U盘 测试\\数据",
      std::wstring(L"E:\\") + wchar_t(0xD83D) + L"x",             // a first half alone
      std::wstring(L"E:\\") + wchar_t(0xDCBE),                    // a second half alone
      std::wstring(L"E:\\") + wchar_t(0xDCBE) + wchar_t(0xD83D),  // the halves swapped
      L"E:\\" + kMixed,
  };
  for (const std::wstring& name : cases) {
    EXPECT_EQ(WideFromUtf8(Utf8FromWide(name.c_str())), name);
  }
  EXPECT_EQ(Utf8FromWide((std::wstring(L"a") + wchar_t(0xD83D)).c_str()), "a\xed\xa0\xbd");
  // For readers that take UTF-8 only, each lone surrogate is shown as U+FFFD; bytes that no
  // name turns into are never taken for one.
  EXPECT_EQ(ValidUtf8FromWide((std::wstring(L"U盘") + wchar_t(0xD83D) + L"/").c_str()),
            "U盘\uFFFD/");
  EXPECT_EQ(WideFromUtf8("U\xff\xe6\xb5/"), L"U\uFFFD\uFFFD\uFFFD/");
}

#else

TEST(PathEncoding, EveryByteSequenceSurvivesTheRoundTrip) {
  const std::string cases[] = {
      "/media/usb",
      "/media/U盘 测试/数据",
      "/tmp/line\nbreak",
      "/tmp/\xff\xfe latin1 \xe9",    // not UTF-8 at all
      "/tmp/\xe6\xb5",                // a sequence cut short
      "/tmp/\xed\xa0\x80 surrogate",  // an encoded surrogate is not valid UTF-8
      "/tmp/\xc0\xaf overlong",
      "/tmp/\xf0\x9f\x98\x80 emoji",
  };
  for (const std::string& bytes : cases) {
    EXPECT_EQ(Utf8FromWide(WideFromUtf8(bytes).c_str()), bytes);
  }
  // For readers that take UTF-8 only, every byte that was not is shown as U+FFFD.
  EXPECT_EQ(ValidUtf8FromWide(WideFromUtf8("U盘\xff\xe6\xb5/\xe9").c_str()),
            "U盘\uFFFD\uFFFD\uFFFD/\uFFFD");
}

#endif
