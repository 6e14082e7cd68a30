#include "results/line_breaks.h"

#include <string_view>
#include <vector>

#include "platform/text.h"

namespace {

// One character of a line: a wchar_t, or on Windows the two of a surrogate pair.
struct Character {
  size_t start;
  size_t length;
  char32_t code;
};

std::vector<Character> CharactersOf(std::wstring_view line) {
  std::vector<Character> characters;
  for (size_t i = 0; i < line.size();) {
    char32_t code = static_cast<char32_t>(line[i]);
    size_t length = 1;
    if (kWideTextIsUtf16 && code >= 0xD800 && code <= 0xDBFF && i + 1 < line.size()) {
      const char32_t low = static_cast<char32_t>(line[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        length = 2;
      }
    }
    characters.push_back({i, length, code});
    i += length;
  }
  return characters;
}

bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
         (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

size_t ColumnsOf(char32_t c) { return IsWide(c) ? 2 : 1; }

// Punctuation that never begins a line, and brackets that never end one.
bool ClosesText(char32_t c) {
  return std::u32string_view(U",.;:!?)]}，。、；：！？）」』").find(c) != std::u32string_view::npos;
}
bool OpensText(char32_t c) {
  return std::u32string_view(U"([{（「『").find(c) != std::u32string_view::npos;
}

// Whether a line may begin with `c`, which follows `previous`, outside a quoted text.
bool MayBreakBefore(char32_t previous, char32_t c) {
  if (c == U' ') return false;  // the break comes after the spaces, which it replaces
  if (previous == U' ') return true;
  if (ClosesText(c) || OpensText(previous)) return false;
  return IsWide(previous) || IsWide(c);
}

// `line` (without its line end) broken into lines of at most `columns` where it can be, appended
// to `out`.
void BreakLine(std::wstring_view line, size_t columns, std::wstring& out) {
  const std::vector<Character> characters = CharactersOf(line);
  constexpr size_t kNone = static_cast<size_t>(-1);
  size_t lineStart = 0;    // the first character of the line being filled
  size_t breakAt = kNone;  // the last character after lineStart that a line may begin with
  size_t width = 0;        // the columns of the line being filled, up to the current character
  bool shown = false;      // the line being filled has a character that shows, before this one
  bool quoted = false;
  for (size_t i = 0; i < characters.size(); ++i) {
    const char32_t c = characters[i].code;
    if (shown && !quoted && MayBreakBefore(characters[i - 1].code, c)) breakAt = i;
    width += ColumnsOf(c);
    // Trailing spaces go with a break, so only a character that shows can make a line too wide.
    if (c != U' ' && width > columns && breakAt != kNone) {
      size_t end = breakAt;
      while (end > lineStart && characters[end - 1].code == U' ') --end;
      const size_t from = characters[lineStart].start;
      out.append(line.substr(from, characters[end - 1].start + characters[end - 1].length - from));
      out += L"\r\n";
      lineStart = breakAt;
      breakAt = kNone;
      width = 0;
      for (size_t j = lineStart; j <= i; ++j) width += ColumnsOf(characters[j].code);
    }
    if (c != U' ') shown = true;
    if (c == U'\'') quoted = !quoted;
  }
  if (lineStart < characters.size()) out.append(line.substr(characters[lineStart].start));
}

}  // namespace

size_t TextColumns(const std::wstring& line) {
  size_t columns = 0;
  for (const Character& c : CharactersOf(line)) columns += ColumnsOf(c.code);
  return columns;
}

std::wstring BreakLongLines(const std::wstring& text, size_t columns) {
  std::wstring out;
  std::wstring_view rest(text);
  while (!rest.empty()) {
    const size_t lineEnd = rest.find(L'\n');
    std::wstring_view line = rest.substr(0, lineEnd);
    std::wstring_view ending;
    if (lineEnd != std::wstring_view::npos) {
      const size_t endingStart = !line.empty() && line.back() == L'\r' ? lineEnd - 1 : lineEnd;
      ending = rest.substr(endingStart, lineEnd + 1 - endingStart);
      line = rest.substr(0, endingStart);
    }
    BreakLine(line, columns, out);
    out.append(ending);
    rest.remove_prefix(line.size() + ending.size());
  }
  return out;
}
