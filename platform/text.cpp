#include "platform/text.h"

#include <cwchar>
#include <limits>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c < 0xE000; }

// On Linux a wide text holds each byte of a name that is not UTF-8 as U+DC80..U+DCFF, so that
// every name survives the round trip. Windows names are UTF-16 already and need no such escape.
constexpr bool kEscapesBytes = !kWideTextIsUtf16;
constexpr char32_t kEscapeBase = 0xDC00;  // U+DC80..U+DCFF stand for the raw bytes 0x80..0xFF

}  // namespace

size_t WholeCharacters(const wchar_t* text, size_t length) {
  // A high surrogate is the first half of a pair (or a lone one): never the last of a cut text.
  // On Linux no such value occurs in a text, so this serves both platforms.
  if (length > 0 && IsHighSurrogate(static_cast<char32_t>(text[length - 1]))) return length - 1;
  return length;
}

bool FormatTextV(wchar_t* buffer, size_t capacity, const wchar_t* format, va_list args) {
  if (capacity == 0) return false;
  // Where the text does not fit, glibc returns -1 and the C99 printf of mingw the length it
  // needed; both leave what fit. The buffer's end is unspecified when cut short.
  const int written = vswprintf(buffer, capacity, format, args);
  const bool fits = written >= 0 && static_cast<size_t>(written) < capacity;
  if (!fits) {
    buffer[capacity - 1] = L'\0';
    buffer[WholeCharacters(buffer, wcslen(buffer))] = L'\0';
  }
  return fits;
}

bool FormatText(wchar_t* buffer, size_t capacity, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  bool fits = FormatTextV(buffer, capacity, format, args);
  va_end(args);
  return fits;
}

bool CopyText(wchar_t* buffer, size_t capacity, const wchar_t* text) {
  if (capacity == 0) return false;
  size_t length = wcslen(text);
  const bool fits = length < capacity;
  if (!fits) length = WholeCharacters(text, capacity - 1);
  wmemcpy(buffer, text, length);
  buffer[length] = L'\0';
  return fits;
}

namespace {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one well-formed UTF-8 sequence at `bytes[i]`; returns its length, or 0 if malformed.
// With `surrogates`, an encoded surrogate counts as well-formed (WTF-8: how a Windows name
// with a lone surrogate travels as bytes).
size_t DecodeUtf8(const std::string& bytes, size_t i, bool surrogates, char32_t* c) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
  unsigned char lead = byte(i);
  size_t length = 0;
  if (lead < 0x80) {
    length = 1;
  } else if (lead >= 0xC2 && lead < 0xE0) {
    length = 2;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    length = 4;
  }
  if (length == 0 || i + length > bytes.size()) return 0;
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool surrogate = IsHighSurrogate(value) || IsLowSurrogate(value);
  if (value < kSmallest[length] || value > 0x10FFFF || (surrogate && !surrogates)) return 0;
  *c = value;
  return length;
}

// The character at text[*i], which it passes: on UTF-16 a surrogate pair makes one; a lone
// surrogate stands for itself.
char32_t NextCharacter(const wchar_t* text, size_t* i) {
  const char32_t c = static_cast<char32_t>(text[(*i)++]);
  if (kWideTextIsUtf16 && IsHighSurrogate(c) && IsLowSurrogate(static_cast<char32_t>(text[*i]))) {
    return 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[(*i)++]) - 0xDC00);
  }
  return c;
}

void AppendWide(std::wstring& out, char32_t c) {
  if (kWideTextIsUtf16 && c >= 0x10000) {
    out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  } else {
    out += static_cast<wchar_t>(c);
  }
}

// UTF-8 of `text`. With `exact`, each escaped byte is given back as it was and a lone
// surrogate is encoded as itself (WTF-8); otherwise both become U+FFFD.
std::string EncodeUtf8(const wchar_t* text, bool exact) {
  std::string out;
  for (size_t i = 0; text[i] != L'\0';) {
    const char32_t c = NextCharacter(text, &i);
    if (kEscapesBytes && c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
      if (exact) {
        out += static_cast<char>(c - kEscapeBase);
      } else {
        AppendUtf8(out, kReplacement);
      }
    } else if ((IsHighSurrogate(c) || IsLowSurrogate(c)) && !exact) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

}  // namespace

std::string Utf8FromWide(const wchar_t* text) { return EncodeUtf8(text, true); }

std::string ValidUtf8FromWide(const wchar_t* text) { return EncodeUtf8(text, false); }

std::wstring WideFromUtf8(const std::string& bytes) {
  std::wstring out;
  for (size_t i = 0; i < bytes.size();) {
    char32_t c;
    const size_t length = DecodeUtf8(bytes, i, kWideTextIsUtf16, &c);
    if (length == 0) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      AppendWide(out, kEscapesBytes ? kEscapeBase + byte : kReplacement);
      i += 1;
    } else {
      AppendWide(out, c);
      i += length;
    }
  }
  return out;
}

std::optional<uint64_t> ParseDecimal(const std::wstring& text) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - L'0');
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
      return std::numeric_limits<uint64_t>::max();
    }
    value = value * 10 + digit;
  }
  return value;
}
