// kestrum-cli on Windows: the command line arrives as UTF-16 and goes on as its WTF-8, which
// WideFromUtf8 turns back into the very same names.
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "platform/text.h"

int wmain(int argc, wchar_t* argv[]) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8FromWide(argv[i]));
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  return RunCli(argc, pointers.data());
}
