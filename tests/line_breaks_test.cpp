/*
 * Tests TextColumns, which counts display columns with each Chinese or full-width character as
 * two, and BreakLongLines, which breaks text to a column width only at allowed places and ends
 * each line with "\r\n".
 */
#include "results/line_breaks.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

TEST(LineBreaks, CountsAChineseCharacterAsTwoColumns) {
  EXPECT_EQ(TextColumns(L""), 0u);
  EXPECT_EQ(TextColumns(L"1024 MByte"), 10u);
  // Four Chinese characters take 8 columns and " 2 MByte" takes 8, so 16 in all.
  EXPECT_EQ(TextColumns(L"只检查了 2 MByte"), 16u);
  EXPECT_EQ(TextColumns(L"由于，（）"), 10u);  // full-width punctuation
  // A character beyond the basic plane is one character, a pair of wchar_t on Windows.
  EXPECT_EQ(TextColumns(L"\U00020000x"), 3u);
}

TEST(LineBreaks, BreaksOnlyWhereALineMayBreak) {
  // In the punctuation case, 测试已完成 alone fills the 10 columns, but ',' may not begin a line, so 成
  // moves down with it. In the quoted case, the path is wider than 16 columns and is left whole on
  // an overlong line.
  const struct {
    const char* name;
    std::wstring text;
    size_t columns;
    std::wstring broken;
  } cases[] = {
      {"a line that fits", L"写入速度: 1,00 MByte/s\r\n", 22, L"写入速度: 1,00 MByte/s\r\n"},
      {"at a space, which the break replaces", L"one two three\r\n", 8, L"one two\r\nthree\r\n"},
      {"between Chinese characters", L"测试已完成没有发现", 10, L"测试已完成\r\n没有发现"},
      {"never before closing punctuation", L"测试已完成,没有", 10, L"测试已完\r\n成,没有"},
      {"never after an opening bracket", L"只检查了(共数据", 10, L"只检查了\r\n(共数据"},
      {"a number stays whole", L"写入 1234567890 MByte", 10, L"写入\r\n1234567890\r\nMByte"},
      {"a quoted path stays whole, spaces and all",
       L"无法读取文件 '/media/我的 盘/1.kst', 偏移 0x10", 16,
       L"无法读取文件\r\n'/media/我的 盘/1.kst',\r\n偏移 0x10"},
      {"every line of the text", L"aaa bbb\r\nccc ddd\r\n", 5, L"aaa\r\nbbb\r\nccc\r\nddd\r\n"},
      {"leading spaces never make an empty line", L"      x", 3, L"      x"},
      {"a pair of wchar_t stays whole", L"\U00020000\U00020001\U00020002", 4,
       L"\U00020000\U00020001\r\n\U00020002"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BreakLongLines(c.text, c.columns), c.broken);
  }
}

namespace {

// `text` without its spaces and line ends.
std::wstring Unspaced(const std::wstring& text) {
  // Keeps every character except spaces and the two line-end characters.
  std::wstring shown;
  for (wchar_t c : text) {
    if (c != L' ' && c != L'\r' && c != L'\n') shown += c;
  }
  return shown;
}

}  // namespace

// The end-early line, one of the longest of the program's own, in each language: every line
// fits, and nothing but spaces became line breaks.
TEST(LineBreaks, TheLongestLinesFitAndKeepEveryCharacter) {
  const std::wstring lines[] = {
      L"注意: 测试用文件在 12345678 MByte 处就结束了 (最后一个文件不足 1024 MByte), "
      L"写入可能曾被中断. 只检查了这 12345678 MByte, 而不是整个媒介\r\n",
      L"注意: 測試用檔案在 12345678 MByte 處就結束了 (最後一個檔案不足 1024 MByte), "
      L"寫入可能曾被中斷. 只檢查了這 12345678 MByte, 而不是整個媒介\r\n"};
  for (const std::wstring& line : lines) {
    // 56 columns; the Chinese characters count two each, so each long line must be split.
    const std::wstring broken = BreakLongLines(line, 56);
    size_t lines = 0;
    // Counts only the parts that end in "\r\n". Both texts end with one, so no trailing part goes
    // unchecked.
    for (size_t start = 0, end; (end = broken.find(L"\r\n", start)) != std::wstring::npos;
         start = end + 2, ++lines) {
      const std::wstring part = broken.substr(start, end - start);
      EXPECT_LE(TextColumns(part), 56u) << Utf8FromWide(part.c_str());
    }
    EXPECT_EQ(lines, 3u);
    // Comparing without spaces and line ends shows that breaking added, dropped or reordered no
    // other character.
    EXPECT_EQ(Unspaced(broken), Unspaced(line));
  }
}
