// Breaking the lines of a text so that each fits a box that does not wrap by itself (the result
// box of the progress dialog), on either desktop backend: widths are counted in columns of the
// dialog font's average character, a Chinese character taking two. Any thread; no state.
#pragma once

#include <cstddef>
#include <string>

// The columns that `line` takes: two for each wide character (Chinese, Japanese and Korean
// characters and the full-width forms), one for every other.
size_t TextColumns(const std::wstring& line);

// `text` with each line wider than `columns` broken into lines of at most `columns`, at a space
// (which the break replaces) or beside a wide character, never before closing punctuation or
// after an opening bracket. A run without such a place (a number, a word) and a text quoted in
// '...' (a path) stay whole, even where they alone are wider. Line ends are CR LF, as in all of
// the program's texts; a break adds one.
std::wstring BreakLongLines(const std::wstring& text, size_t columns);
