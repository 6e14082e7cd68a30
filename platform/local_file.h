// Files of this program's own on the computer's own disk (the probe's journals): written,
// made durable, renamed into place, read back in order and removed. Paths are UTF-8. One thread
// uses a LocalFile at a time; it is closed when the object goes away. Failures are system error
// codes (0 is success).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class LocalFile {
 public:
  LocalFile() = default;
  ~LocalFile();
  LocalFile(const LocalFile&) = delete;
  LocalFile& operator=(const LocalFile&) = delete;

  // Creates `path` for writing, empty, for this user alone; an existing file is replaced.
  unsigned Create(const std::string& path);
  // Opens `path` for reading from its start.
  unsigned OpenForReading(const std::string& path);

  // Writes all `size` bytes, or reads exactly `size` (the file ending first is kErrorIo).
  unsigned Write(const void* data, size_t size);
  unsigned Read(void* data, size_t size);
  // Reads until `size` bytes or the file's end, whichever comes first; `got` says how many.
  unsigned ReadUpTo(void* data, size_t size, size_t* got);
  // Moves to `position` bytes from the start, for the next Read or Write.
  unsigned Seek(uint64_t position);
  // Makes what was written durable.
  unsigned Sync();
  unsigned Close();

 private:
  intptr_t handle_ = -1;
};

// Renames `from` to `to` (replacing it) and makes the rename durable.
unsigned RenameDurably(const std::string& from, const std::string& to);
// Removes `path` and makes the removal durable. A file already gone is no error.
unsigned RemoveDurably(const std::string& path);
// Creates `directory` and those on the way to it that are missing, for this user alone.
unsigned MakeDirectories(const std::string& directory);
// The names of the entries of `directory` that end in `suffix`, sorted; none where it is missing.
std::vector<std::string> ListFilesEndingIn(const std::string& directory, const std::string& suffix);

// Where this program keeps state between its runs on this computer, without creating it:
// $XDG_STATE_HOME/kestrum or ~/.local/state/kestrum on POSIX, %LOCALAPPDATA%\Kestrum on Windows.
// Empty where no home directory is known.
std::string StateDirectory();
