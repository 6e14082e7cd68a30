// The system error codes that the engine and the tests judge by meaning, as GetLastError values.
// Included through platform/file.h.
#pragma once

#include <winerror.h>

// Codes of the Windows SDK that mingw's headers leave out.
inline constexpr unsigned kWindowsStoppedOnSymlink = 681;    // ERROR_STOPPED_ON_SYMLINK
inline constexpr unsigned kWindowsDiskQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED

inline constexpr unsigned kErrorFileNotFound = ERROR_FILE_NOT_FOUND;
inline constexpr unsigned kErrorPathNotFound = ERROR_PATH_NOT_FOUND;  // a directory is missing
inline constexpr unsigned kErrorFileExists = ERROR_FILE_EXISTS;
inline constexpr unsigned kErrorBusy = ERROR_SHARING_VIOLATION;  // another open holds the file
// What the system answers for a directory opened as a file.
inline constexpr unsigned kErrorIsDirectory = ERROR_ACCESS_DENIED;
inline constexpr unsigned kErrorNotPlainFile = ERROR_INVALID_PARAMETER;   // a pipe, a device
inline constexpr unsigned kErrorSymbolicLink = kWindowsStoppedOnSymlink;  // never followed
inline constexpr unsigned kErrorNameTooLong = ERROR_FILENAME_EXCED_RANGE;
inline constexpr unsigned kErrorDiskFull = ERROR_DISK_FULL;
inline constexpr unsigned kErrorNoLocks = ERROR_LOCK_VIOLATION;
inline constexpr unsigned kErrorOutOfMemory = ERROR_NOT_ENOUGH_MEMORY;
inline constexpr unsigned kErrorIo = ERROR_IO_DEVICE;

inline bool IsFileNotFound(unsigned code) {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}
inline bool IsDiskFull(unsigned code) {
  return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL ||
         code == kWindowsDiskQuotaExceeded;
}
