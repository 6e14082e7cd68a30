/*
 * Turns second counts, transfer speeds, byte counts and the time of a pass into wide texts in the
 * caller's buffer, all through FormatText. The decimal separator depends only on Language, and
 * FixedDecimals uses std::to_chars, so the system's locale never changes a digit or a separator.
 * FormatSpeed and FormatPassTimeAt build on FixedDecimals and FormatDuration. FormatPassTime only
 * adds the current PerfCounter value, so FormatPassTimeAt can compute an estimate for any given
 * counter value. The only outside state read is Language and TestSession.sizeMB.
 */
#include "results/format.h"

#include <charconv>
#include <cmath>

#include "engine/session.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace {

// Language 1 gives a point; every other value of Language gives a comma.
wchar_t DecimalSeparator() { return Language == 1 ? L'.' : L','; }

// "%.<decimals>f" of `value`, with the separator of the current Language. Formatted without
// the C locale functions, so the system's locale cannot change the text.
std::wstring FixedDecimals(double value, int decimals) {
  char digits[64];
  const std::to_chars_result result =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
  // The text is only what to_chars wrote, up to result.ptr, since the char buffer is not
  // terminated; the ASCII digits widen unchanged to wchar_t.
  std::wstring text(digits, result.ptr);
  for (wchar_t& c : text) {
    if (c == L'.') c = DecimalSeparator();
  }
  return text;
}

}  // namespace

void FormatDuration(wchar_t* buffer, size_t capacity, uint64_t seconds) {
  using ull = unsigned long long;
  if (seconds < 60) {
    // Below a minute only seconds are shown; 125 s takes the next branch as "2:05 min", and 3661 s
    // the last one as "1:01:01 h".
    FormatText(buffer, capacity, L"%llu s", static_cast<ull>(seconds));
  } else if (seconds < 3600) {
    FormatText(buffer, capacity, L"%llu:%02llu min", static_cast<ull>(seconds / 60),
               static_cast<ull>(seconds % 60));
  } else {
    FormatText(buffer, capacity, L"%llu:%02llu:%02llu h", static_cast<ull>(seconds / 3600),
               static_cast<ull>(seconds % 3600 / 60), static_cast<ull>(seconds % 60));
  }
}

void FormatSpeed(wchar_t* buffer, uint64_t doneMB, uint64_t startTicks, uint64_t nowTicks,
                 uint64_t frequency) {
  double speed = 0;  // KByte per second
  if (nowTicks != startTicks) {
    // MByte per tick times ticks per second gives MByte/s, and times 1024 gives KByte/s. Example:
    // 512 MB over 2000 ticks at frequency 1000 is 512 / 2000 * 1000 * 1024 = 262144 KByte/s.
    speed = static_cast<double>(doneMB) /
            (static_cast<double>(nowTicks) - static_cast<double>(startTicks)) *
            static_cast<double>(frequency) * 1024;
  }
  const wchar_t* unit = L"KByte/s";
  if (speed >= 1000) {
    // 0.0009765625 is 1/1024, so 262144 KByte/s becomes 256 MByte/s, which is shown with 0
    // decimals as "256 MByte/s".
    speed *= 0.0009765625;
    unit = L"MByte/s";
    if (speed >= 1000) {
      speed *= 0.0009765625;
      unit = L"GByte/s";
    }
  }
  // The precision follows the value before rounding: 99.96 shows as 100.0.
  const int decimals = speed >= 100 ? 0 : speed >= 10 ? 1 : 2;
  FormatText(buffer, kSpeedTextChars, L"%ls %ls", FixedDecimals(speed, decimals).c_str(), unit);
}

void FormatSize(wchar_t* buffer, uint64_t bytes) {
  wchar_t letter;
  uint64_t scaled;
  // The limits are 1 MiB, 1 GiB and 1 TiB. Each branch scales `bytes` so that `scaled` counts
  // 1024ths of the unit named by `letter`. Bytes are already 1024ths of a KByte.
  if (bytes < 0x100000) {
    letter = L'K';
    scaled = bytes;
  } else if (bytes < 0x40000000) {
    letter = L'M';
    scaled = bytes >> 10;
  } else if (bytes < 0x10000000000) {
    letter = L'G';
    scaled = bytes >> 20;
  } else {
    letter = L'T';
    scaled = bytes >> 30;
  }
  const unsigned long long whole = scaled >> 10;
  const uint64_t remainder = scaled % 1024;
  // Example: 1536 bytes gives whole 1, remainder 512 and digit 5120 >> 10 = 5, so "1,5 KByte". A
  // remainder of 50 gives digit 0, so "1,0 KByte". 512 bytes gives "0,5 KByte".
  if (remainder == 0) {
    FormatText(buffer, kSizeTextChars, L"%llu %lcByte", whole, letter);
  } else {
    // A remainder of at most 1023 gives 10230 >> 10 = 9, so the digit is always a single one.
    const unsigned long long digit = (remainder * 10) >> 10;  // truncated, never rounded
    FormatText(buffer, kSizeTextChars, L"%llu%lc%llu %lcByte", whole, DecimalSeparator(), digit,
               letter);
  }
}

void FormatPassTime(wchar_t* buffer, uint64_t startTicks, uint64_t lastTicks, uint64_t frequency,
                    bool running, uint64_t doneMB, uint64_t skippedMB) {
  FormatPassTimeAt(buffer, startTicks, lastTicks, frequency, running, doneMB, skippedMB,
                   static_cast<uint64_t>(PerfCounter()));
}

void FormatPassTimeAt(wchar_t* buffer, uint64_t startTicks, uint64_t lastTicks, uint64_t frequency,
                      bool running, uint64_t doneMB, uint64_t skippedMB, uint64_t nowTicks) {
  const uint64_t elapsedTicks = lastTicks - startTicks;
  // With a zero frequency the elapsed time shows as 0 s instead of dividing by zero.
  const uint64_t elapsedSeconds = frequency == 0 ? 0 : elapsedTicks / frequency;
  if (!running) {
    FormatDuration(buffer, kSpeedTextChars, elapsedSeconds);
    return;
  }
  constexpr size_t kPartChars = 100;
  wchar_t elapsed[kPartChars];
  FormatDuration(elapsed, kPartChars, elapsedSeconds);

  // Nothing done yet counts as 1 MByte, which avoids a division by zero.
  const uint64_t doneOrOneMB = doneMB == 0 ? 1 : doneMB;
  // Elapsed ticks scaled from the MByte done to the MByte to do give the pass's projected length.
  // Adding startTicks and subtracting nowTicks leaves the ticks still to go. Example: 100000 ticks
  // at 1000 per second, 1000 MByte to do, 250 done, start 0, now 100000: (400000 - 100000) / 1000
  // = 300 s, shown as "5:00 min".
  const double estimate = (static_cast<double>(elapsedTicks) *
                               static_cast<double>(TestSession.sizeMB.get() - skippedMB) /
                               static_cast<double>(doneOrOneMB) +
                           static_cast<double>(startTicks) - static_cast<double>(nowTicks)) /
                          static_cast<double>(frequency);
  // Past the expected end (a stalled medium) the pass is due now: the estimate stays at 0 s
  // rather than counting below zero. The upper bound only keeps the conversion defined.
  const double seconds = std::trunc(estimate);
  // Written as !(seconds > 0), a NaN also falls to 0.
  const uint64_t remainingSeconds = !(seconds > 0)    ? 0
                                    : seconds >= 1e18 ? uint64_t{1000000000000000000}
                                                      : uint64_t(seconds);
  wchar_t remaining[kPartChars];
  FormatDuration(remaining, kPartChars, remainingSeconds);
  // Both parts were formatted into 100-character buffers first; the joined text goes into the
  // caller's kSpeedTextChars buffer.
  FormatText(buffer, kSpeedTextChars, Language == 1 ? L"%ls (剩餘 %ls)" : L"%ls (剩余 %ls)",
             elapsed, remaining);
}
