#include <windows.h>

#include "platform/error_meaning.h"
#include "platform/win32/error_codes_win32.h"

ErrorMeaning MeaningOfError(unsigned code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ErrorMeaning::kNotFound;
    // A drive without its medium, a device unplugged, a volume dismounted or exchanged beneath an
    // open file.
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_NO_MEDIA_IN_DRIVE:
    case ERROR_MEDIA_CHANGED:
    case ERROR_INVALID_DRIVE:
    case ERROR_WRONG_DISK:
    case ERROR_FILE_INVALID:
    case ERROR_UNRECOGNIZED_VOLUME:
      return ErrorMeaning::kDeviceGone;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY:
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_WORKING_SET_QUOTA:
    case ERROR_NOT_ENOUGH_QUOTA:
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_HANDLE:
    case ERROR_INVALID_PARAMETER:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case kWindowsDiskQuotaExceeded:
    case kWindowsStoppedOnSymlink:
      return ErrorMeaning::kOwn;
    default:
      // ERROR_CRC, ERROR_IO_DEVICE, ERROR_SECTOR_NOT_FOUND, ERROR_READ_FAULT, ERROR_WRITE_FAULT,
      // ERROR_WRITE_PROTECT (a card that turned read-only), ERROR_GEN_FAILURE, and anything else:
      // the medium answered with a failure.
      return ErrorMeaning::kMedium;
  }
}
