// Wide texts: bounded printf-style formatting into fixed buffers, a fixed-capacity text that
// never allocates, and the UTF-8 conversion used where a path meets the file system.
// Any thread; nothing here keeps state.
//
// A wide text is UTF-32 on Linux and UTF-16 on Windows, where a character outside the basic
// plane takes two wchar_t (a surrogate pair). Every cut keeps pairs whole: where a cut would
// split one, the whole character goes. Sizes and capacities count wchar_t.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

inline constexpr bool kWideTextIsUtf16 = sizeof(wchar_t) == 2;

// The first `length` wchar_t of `text`, less a first half of a surrogate pair at the end: the
// longest cut of at most `length` that splits no character.
size_t WholeCharacters(const wchar_t* text, size_t length);

// Formats like vswprintf ("%ls" for a wide string, C99 conversions on every platform) into
// `buffer` of `capacity` characters. A text that does not fit is cut at the capacity, between
// whole characters; the buffer is always terminated. Returns true when the whole text fit.
bool FormatTextV(wchar_t* buffer, size_t capacity, const wchar_t* format, va_list args);
bool FormatText(wchar_t* buffer, size_t capacity, const wchar_t* format, ...);

// Copies `text` into `buffer` (cut and terminated like FormatText). Returns true when it fit.
bool CopyText(wchar_t* buffer, size_t capacity, const wchar_t* text);

// A plain decimal number: ASCII digits only, nothing else. Empty or anything else gives nothing;
// a number beyond 64 bits gives the largest.
std::optional<uint64_t> ParseDecimal(const std::wstring& text);

// A text of at most N - 1 characters, or none. Setting it never allocates, so it can hold the
// report of a run that failed for want of memory.
template <size_t N>
class FixedText {
 public:
  void Set(const wchar_t* text) {
    CopyText(text_, N, text);
    present_ = true;
  }
  void Clear() { present_ = false; }
  // The text, or null when there is none.
  const wchar_t* Get() const { return present_ ? text_ : nullptr; }

 private:
  wchar_t text_[N] = {};
  bool present_ = false;
};

// Path bytes <-> wide text, so that every name the file system holds survives the round trip
// unchanged. On Linux names are bytes: those that are not valid UTF-8 map to U+DC80..U+DCFF
// and back. On Windows names are UTF-16: the bytes are its WTF-8 (UTF-8 in which a lone
// surrogate is encoded like any other character), and bytes that are not WTF-8, which no name
// turns into, become U+FFFD.
std::string Utf8FromWide(const wchar_t* text);
std::wstring WideFromUtf8(const std::string& bytes);
// The same text as valid UTF-8 for readers that require it (JSON): each byte that was not valid
// UTF-8 (Linux), and each lone surrogate (Windows), becomes U+FFFD.
std::string ValidUtf8FromWide(const wchar_t* text);
