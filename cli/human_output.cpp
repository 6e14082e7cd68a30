/*
 * Writes the user's texts to one stream chosen at construction and flushes after each write so
 * that progress shows at once. A live line is redrawn with a carriage return plus the
 * erase-to-end-of-line escape, and a block by first moving the cursor up over the lines drawn
 * last.
 */
#include "cli/human_output.h"

#include "platform/console.h"
#include "platform/text.h"

HumanOutput::HumanOutput(bool toStandardError)
    : stream_(toStandardError ? stderr : stdout),
      terminal_(IsTerminal(toStandardError ? OutputStream::kStandardError
                                           : OutputStream::kStandardOutput)) {}

std::string LinesOf(const std::wstring& text) {
  std::wstring lines;
  for (wchar_t c : text) {
    // Dropping every CR turns CR LF into LF; a lone CR is dropped as well.
    if (c != L'\r') lines += c;
  }
  return Utf8FromWide(lines.c_str());
}

void HumanOutput::Print(const std::wstring& text) { Write(LinesOf(text)); }

void HumanOutput::Redraw(const std::wstring& line) {
  Write("\r" + Utf8FromWide(line.c_str()) + "\x1b[K");
  lineOpen_ = true;
}

void HumanOutput::EndLine() {
  if (lineOpen_) Write("\n");
  lineOpen_ = false;
}

void HumanOutput::RedrawBlock(const std::vector<std::string>& lines) {
  std::string bytes;
  // Moves up over the previous block so that the new one overwrites it; e.g. after three lines
  // this is ESC[3A.
  if (blockLines_ > 0) bytes = "\x1b[" + std::to_string(blockLines_) + "A";
  for (const std::string& line : lines) bytes += "\r" + line + "\x1b[K\n";
  blockLines_ = lines.size();
  Write(bytes);
}

void HumanOutput::Write(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stream_);
  std::fflush(stream_);
}
