// A directory as a target: is it one, may this program create files in it, and searching its
// entries by name. Any thread.
#pragma once

enum class PathKind {
  kUnreachable,  // nothing there, or it cannot be looked at
  kDirectory,    // a directory, or a symbolic link to one
  kOther,        // a file, a device or anything else that holds no files
};
PathKind QueryPathKind(const wchar_t* path);

// False when this process cannot create files in the directory `path`: its file system is
// mounted read-only, or (on POSIX) its permissions refuse this process, or (on Windows) it
// cannot be opened at all. On Windows an access list that refuses is met only when a file is
// created.
bool MayCreateFilesIn(const wchar_t* path);

// True when `name` matches `pattern`, in which '*' stands for any run of characters and '?' for
// one. Letters match either case, as on the file systems removable media carry.
bool NameMatches(const wchar_t* pattern, const wchar_t* name);

// True when `mask` (a directory, a separator and a name pattern as NameMatches takes it) matches
// at least one entry of that directory, of any kind. False when nothing matches or the directory
// cannot be read.
bool FindFirstMatch(const wchar_t* mask);
