// The system error codes that the engine and the tests judge by meaning, as errno values.
// Included through platform/file.h.
#pragma once

#include <cerrno>

inline constexpr unsigned kErrorFileNotFound = ENOENT;
inline constexpr unsigned kErrorPathNotFound = ENOENT;  // a directory on the way is missing
inline constexpr unsigned kErrorFileExists = EEXIST;
inline constexpr unsigned kErrorBusy = EBUSY;           // another open holds the file
inline constexpr unsigned kErrorIsDirectory = EISDIR;   // opened as a file
inline constexpr unsigned kErrorNotPlainFile = EINVAL;  // a pipe, a device, a socket
inline constexpr unsigned kErrorSymbolicLink = ELOOP;   // never followed
inline constexpr unsigned kErrorNameTooLong = ENAMETOOLONG;
inline constexpr unsigned kErrorDiskFull = ENOSPC;
inline constexpr unsigned kErrorNoLocks = ENOLCK;
inline constexpr unsigned kErrorOutOfMemory = ENOMEM;
inline constexpr unsigned kErrorIo = EIO;

inline bool IsFileNotFound(unsigned code) { return code == ENOENT; }
inline bool IsDiskFull(unsigned code) { return code == ENOSPC || code == EDQUOT; }
