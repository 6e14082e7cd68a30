/*
 * Builds the result JSON as text: each field is a name and a ready-formed value string, appended
 * in a fixed order with a comma after all but the last. The figures come from the settled
 * TestProgress, with pass times as performance-counter ticks divided by perfFrequency, and the
 * per-position array comes from the RunMap slices. Texts are escaped into JSON strings, and the
 * target is also given byte for byte in percent-encoded form.
 */
#include "cli/json_result.h"

#include <algorithm>
#include <cstdio>

#include "cli/outcome.h"
#include "platform/text.h"
#include "results/slice_speed.h"
#include "results/write_speed_fall.h"

std::string Quoted(const wchar_t* text) {
  // A null pointer becomes the JSON literal null, not an empty string.
  if (text == nullptr) return "null";
  std::string quoted = "\"";
  // Bytes of 0x80 and above are copied unchanged, so multibyte UTF-8 characters pass through
  // whole.
  for (unsigned char c : ValidUtf8FromWide(text)) {
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          quoted += escaped;
        } else {
          quoted += static_cast<char>(c);
        }
    }
  }
  return quoted + "\"";
}

namespace {

// The exact bytes of a path, in ASCII: every byte outside the printable ASCII, and '%' itself,
// as %XX (upper-case hexadecimal), as in a URI.
std::string PercentEncoded(const wchar_t* path) {
  std::string encoded = "\"";
  for (unsigned char c : Utf8FromWide(path)) {
    // Space, '%', quote and backslash are encoded too, so the value needs no JSON escapes; e.g.
    // the path a b becomes "a%20b".
    if (c > 0x20 && c < 0x7F && c != '%' && c != '"' && c != '\\') {
      encoded += static_cast<char>(c);
    } else {
      char escaped[4];
      // escaped[4] holds exactly the '%', two digits and the terminator.
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      encoded += escaped;
    }
  }
  return encoded + "\"";
}

std::string Number(uint64_t value) { return std::to_string(value); }

template <typename T>
std::string NumberOrNull(const std::optional<T>& value) {
  return value ? Number(*value) : "null";
}

std::string ErrorObject(const std::optional<ErrorFacts>& error) {
  if (!error) return "null";
  // A fileNumber of 0 means no file and is written as null.
  return std::string("{\"kind\": \"") + error->kind +
         "\", \"file\": " + (error->fileNumber != 0 ? Number(error->fileNumber) : "null") +
         ", \"offset\": " + NumberOrNull(error->offset) +
         ", \"systemCode\": " + NumberOrNull(error->systemCode) + "}";
}

// Seconds between two counter values, to the millisecond.
std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

struct Pass {
  double seconds;
  uint64_t bytesPerSecond;
};

Pass PassFigures(uint64_t doneMB, int64_t startTime, int64_t nowTime, int64_t frequency) {
  // A frequency of 0 or less gives 0 seconds, and 0 seconds gives 0 bytes per second, so nothing
  // is divided by zero; e.g. 512 MB over 4,000,000 ticks at 1,000,000 per second is 4 s and
  // 134217728 bytes per second.
  const double seconds =
      frequency > 0 ? static_cast<double>(nowTime - startTime) / static_cast<double>(frequency) : 0;
  const double bytes = static_cast<double>(doneMB) * 1048576;
  return {seconds, seconds > 0 ? static_cast<uint64_t>(bytes / seconds) : 0};
}

// The run by position: each slice of the test data with its share of the run, its speeds in
// bytes per second (null where the pass did not reach it) and its counts, in order.
std::string MapArray(const RunMap& map, uint64_t sizeMB, int64_t frequency) {
  const size_t slices = map.SlicesCovering(sizeMB);
  if (slices == 0) return "[]";
  auto bytesPerSecond = [](std::optional<double> speedMB) {
    // Speeds arrive in MB per second and are scaled to bytes; e.g. 20.5 gives 21495808.
    return speedMB ? Number(static_cast<uint64_t>(*speedMB * 1048576)) : "null";
  };
  std::string json = "[\n";
  for (size_t i = 0; i < slices; ++i) {
    const SliceRecord& s = map.slice[i];
    const uint64_t startMB = i * map.sliceMB;
    json += "    {\"startMB\": " + Number(startMB) +
            ", \"sizeMB\": " + Number(std::min(map.sliceMB, sizeMB - startMB)) +
            ", \"writeBytesPerSecond\": " + bytesPerSecond(WriteSpeedOf(s, frequency)) +
            ", \"readBytesPerSecond\": " + bytesPerSecond(ReadSpeedOf(s, frequency)) +
            ", \"okSectors\": " + Number(s.ok) +
            ", \"overwrittenSectors\": " + Number(s.overwritten) +
            ", \"slightlyChangedSectors\": " + Number(s.slightlyChanged) +
            ", \"corruptedSectors\": " + Number(s.corrupted) +
            ", \"unreadableSectors\": " + Number(s.unreadable) + (i + 1 < slices ? "},\n" : "}\n");
  }
  return json + "  ]";
}

// Where the write speed fell for good, in MByte of the test data; null where it did not.
std::string WriteSpeedFall(const RunMap& map, uint64_t sizeMB, int64_t frequency) {
  const std::optional<size_t> fall = FindWriteSpeedFall(map, map.SlicesCovering(sizeMB), frequency);
  // The slice index becomes the MB at that slice's start; e.g. slice 5 with sliceMB 64 gives 320.
  return fall ? Number(*fall * map.sliceMB) : "null";
}

}  // namespace

std::string ResultJson(const RunResult& r) {
  const TestProgress& p = r.progress;
  // Both write figures divide the same writtenMB; `write` times the whole pass from
  // writeStartTime, while `writeSpeed` starts at WriteSpeedStartTime, and the gap between their
  // times goes out as writeSampleSeconds.
  const Pass write = PassFigures(p.writtenMB, p.writeStartTime, p.writeNowTime, p.perfFrequency);
  const Pass writeSpeed =
      PassFigures(p.writtenMB, p.WriteSpeedStartTime(), p.writeNowTime, p.perfFrequency);
  const Pass verify =
      PassFigures(p.verifiedMB, p.verifyStartTime, p.verifyNowTime, p.perfFrequency);
  std::string json = "{\n";
  auto field = [&json](const char* name, const std::string& value, bool last = false) {
    json += std::string("  \"") + name + "\": " + value + (last ? "\n" : ",\n");
  };
  field("outcome", std::string("\"") + OutcomeName(r.outcome) + "\"");
  field("target", Quoted(r.target.c_str()));
  field("targetBytes", PercentEncoded(r.target.c_str()));
  field("sizeMB", Number(r.sizeMB));
  field("continuedFromMB", Number(r.continuedFromMB));
  field("testFilesEndEarly", r.testFilesEndEarly ? "true" : "false");
  field("writeStarted", p.writeStarted ? "true" : "false");
  field("writtenMB", Number(p.writtenMB));
  // A pass that has not started is written with 0 for its time and speed, whatever the progress
  // holds.
  field("writeSeconds", Seconds(p.writeStarted ? write.seconds : 0));
  field("writeBytesPerSecond", Number(p.writeStarted ? writeSpeed.bytesPerSecond : 0));
  field("writeSampleSeconds", Seconds(p.writeStarted ? write.seconds - writeSpeed.seconds : 0));
  field("lossFoundAtMB", p.writeStarted && p.lossFound ? Number(p.lossFoundAtMB) : "null");
  field("verifyStarted", p.verifyStarted ? "true" : "false");
  field("verifiedMB", Number(p.verifiedMB));
  field("verifySeconds", Seconds(p.verifyStarted ? verify.seconds : 0));
  field("readBytesPerSecond", Number(p.verifyStarted ? verify.bytesPerSecond : 0));
  // The counts describe the latest verify pass; before one they are not this run's.
  const bool counted = p.verifyStarted;
  field("okSectors", Number(counted ? p.okSectors : 0));
  field("overwrittenSectors", Number(counted ? p.overwrittenSectors : 0));
  field("slightlyChangedSectors", Number(counted ? p.slightlyChangedSectors : 0));
  field("corruptedSectors", Number(counted ? p.corruptedSectors : 0));
  field("unreadableSectors", Number(counted ? p.unreadableSectors : 0));
  field("aliasedOffsets", Number(counted ? p.aliasedOffsets : 0));
  field("firstError", counted && p.firstErrorSeen
                          ? "{\"offset\": " + Number(p.firstError.offset) +
                                ", \"expected\": " + Number(p.firstError.expected) +
                                ", \"found\": " + Number(p.firstError.found) + "}"
                          : "null");
  field("firstUnreadableOffset",
        counted && p.unreadableSectors != 0 ? Number(p.firstUnreadableOffset) : "null");
  // Three states: null before any verify pass, then true or false.
  field("readsFromMedium", !p.verifyStarted ? "null" : p.readsFromMedium ? "true" : "false");
  field("warningText", Quoted(r.warningText));
  field("errorText", Quoted(r.errorText));
  field("error", ErrorObject(r.error));
  field("writeSpeedFallAtMB", WriteSpeedFall(r.map, r.sizeMB, p.perfFrequency));
  field("map", MapArray(r.map, r.sizeMB, p.perfFrequency), true);
  return json + "}\n";
}
