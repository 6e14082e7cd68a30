// Tables that give each value of an enum what kestrum-cli shows of it (its name in the JSON
// result, its exit status): each table lists every value once, in the enum's order, so that a
// value indexes its own entry. Checked when compiling.
#pragma once

#include <cstddef>
#include <iterator>

// True when `table`, whose entries hold their value in `kind`, lists every value from 0 to
// `last` in order.
template <typename Entry, size_t N, typename Kind>
constexpr bool EveryKindInOrder(const Entry (&table)[N], Kind last) {
  if (N != static_cast<size_t>(last) + 1) return false;
  for (size_t i = 0; i < N; ++i) {
    if (table[i].kind != static_cast<Kind>(i)) return false;
  }
  return true;
}
