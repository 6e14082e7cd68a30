/*
 * Checks JSON syntax by recursive descent over a string view with one read position. Object and
 * Array call Value for each member, and Value picks a reader from the first character. Each reader
 * moves past what it accepted and returns false at the first byte that does not fit, without going
 * back. The nesting depth is passed down and checked against kMaxDepth, so the recursion stays
 * bounded.
 */
#include "cli/json_check.h"

#include <cctype>

namespace {

constexpr int kMaxDepth = 64;

// Reads one value after another from `text`, passing what it read; each reader returns false
// where the text is no such value.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  bool Object(int depth) {
    // The outermost object counts as depth 1, so 64 levels pass and a 65th fails.
    if (depth > kMaxDepth || !Take('{')) return false;
    if (Take('}')) return true;
    do {
      // Keys must be strings; a trailing comma fails here, because String then meets the closing
      // brace.
      if (!String() || !Take(':') || !Value(depth)) return false;
    } while (Take(','));
    return Take('}');
  }

  bool AtEnd() {
    SkipSpace();
    return at_ == text_.size();
  }

 private:
  void SkipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  // Passes white space, then `c` where it stands.
  bool Take(char c) {
    SkipSpace();
    if (at_ == text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  // Takes the next raw byte without skipping white space, which inside a string is content.
  bool Next(unsigned char* c) {
    if (at_ == text_.size()) return false;
    *c = static_cast<unsigned char>(text_[at_++]);
    return true;
  }

  bool Digits() {
    const size_t start = at_;
    while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
    return at_ > start;
  }

  bool Value(int depth) {
    SkipSpace();
    if (at_ == text_.size()) return false;
    switch (text_[at_]) {
      case '{':
        return Object(depth + 1);
      case '[':
        return Array(depth + 1);
      case '"':
        return String();
      case 't':
        return Word("true");
      case 'f':
        return Word("false");
      case 'n':
        return Word("null");
      default:
        return Number();
    }
  }

  bool Array(int depth) {
    if (depth > kMaxDepth || !Take('[')) return false;
    if (Take(']')) return true;
    do {
      if (!Value(depth)) return false;
    } while (Take(','));
    return Take(']');
  }

  bool String() {
    if (!Take('"')) return false;
    for (unsigned char c; Next(&c);) {
      if (c == '"') return true;
      // Raw control bytes must be escaped within a string.
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (!Next(&c)) return false;
      if (c == 'u') {
        for (int i = 0; i < 4; ++i) {
          if (!Next(&c) || !std::isxdigit(c)) return false;
        }
      } else if (std::string_view("\"\\/bfnrt").find(static_cast<char>(c)) ==
                 std::string_view::npos) {
        return false;
      }
    }
    return false;  // cut off inside the string
  }

  bool Word(std::string_view word) {
    // substr stops at the end of the text, so a cut-off "tru" compares shorter and fails instead
    // of reading past the end.
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  bool Number() {
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    // A leading 0 stands alone: in "012" the number ends after the 0, and the 1 then fails at the
    // caller's Take or AtEnd.
    if (at_ < text_.size() && text_[at_] == '0') {
      ++at_;
    } else if (!Digits()) {
      return false;
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!Digits()) return false;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!Digits()) return false;
    }
    return true;
  }

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

bool IsJsonObject(std::string_view text) {
  JsonReader reader(text);
  // AtEnd refuses anything but white space after the object, e.g. the second object in "{}{}".
  return reader.Object(1) && reader.AtEnd();
}
