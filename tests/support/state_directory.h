// A directory of this program's state (the probe's journals) of the test's own, for as long as
// the object lives: journals of probes cut off elsewhere stay out of the test, and the test's
// stay out of the user's. Children started meanwhile inherit it.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/scratch_dir.h"

#ifdef _WIN32
#include <windows.h>
#endif

class OwnStateDirectory {
 public:
#ifdef _WIN32
  // StateDirectory() reads the variable from the process's environment, as children do.
  OwnStateDirectory() { SetEnvironmentVariableW(L"LOCALAPPDATA", dir_.widePath().c_str()); }
  ~OwnStateDirectory() { SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr); }
  std::string journals() const { return dir_.File("Kestrum"); }
#else
  OwnStateDirectory() { setenv("XDG_STATE_HOME", dir_.path().c_str(), 1); }
  ~OwnStateDirectory() { unsetenv("XDG_STATE_HOME"); }
  std::string journals() const { return dir_.File("kestrum"); }
#endif
  OwnStateDirectory(const OwnStateDirectory&) = delete;
  OwnStateDirectory& operator=(const OwnStateDirectory&) = delete;

  // Leaves a file named as a journal (its content none of the program's) and returns its path.
  std::string AddJournal(const std::string& name) const {
    std::filesystem::create_directories(FsPath(journals()));
    const std::string path = PathIn(journals(), name + ".journal");
    std::ofstream(FsPath(path)) << "not a journal";
    return path;
  }

 private:
  ScratchDir dir_;
};
