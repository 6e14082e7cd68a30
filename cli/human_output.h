// Where kestrum-cli's texts for the user go, as UTF-8 with LF line ends: standard output, or
// standard error when the JSON result takes standard output; on a terminal, one line that is
// redrawn in place. Main thread.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// `text` as UTF-8 with its CR LF line ends as LF.
std::string LinesOf(const std::wstring& text);

class HumanOutput {
 public:
  explicit HumanOutput(bool toStandardError);

  bool terminal() const { return terminal_; }

  // Prints `text`, its CR LF line ends as LF.
  void Print(const std::wstring& text);
  // Redraws the live line in place on a terminal.
  void Redraw(const std::wstring& line);
  // Ends a live line that is still open.
  void EndLine();
  // Redraws a block of live lines (UTF-8, without line ends) in place on a terminal; the first
  // call draws it below what was printed.
  void RedrawBlock(const std::vector<std::string>& lines);

 private:
  void Write(const std::string& bytes);

  std::FILE* stream_;
  bool terminal_;
  bool lineOpen_ = false;
  size_t blockLines_ = 0;  // the lines of the block drawn last
};
