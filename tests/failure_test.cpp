// The one rule that tells a medium that went away from a damaged one, and both from an error of
// this program's own, and the meaning of every system code a failure site may see.
#include "engine/failure.h"

#include <gtest/gtest.h>

#include "platform/file.h"

#ifdef _WIN32
#include <windows.h>
#endif

TEST(ClassifyFailure, WhatTheMediumAnswersOutweighsTheCode) {
  constexpr ErrorMeaning kMeanings[] = {ErrorMeaning::kMedium, ErrorMeaning::kNotFound,
                                        ErrorMeaning::kDeviceGone, ErrorMeaning::kOwn};
  for (ErrorMeaning meaning : kMeanings) {
    SCOPED_TRACE(static_cast<int>(meaning));
    // Busy, out of memory, a missing file, a refused read: a medium that went away fails in
    // every way, and none of it is damage.
    EXPECT_EQ(ClassifyFailure(meaning, MediumState::kGone), Failure::kMediumGone);
    EXPECT_EQ(ClassifyFailure(meaning, MediumState::kOtherVolume), Failure::kVolumeChanged);
  }
  const struct {
    ErrorMeaning meaning;
    Failure expected;
  } answering[] = {
      {ErrorMeaning::kMedium, Failure::kMediumFailed},
      {ErrorMeaning::kNotFound, Failure::kMediumFailed},  // the site counts it as missing data
      {ErrorMeaning::kDeviceGone,
       Failure::kMediumGone},  // the system saw it go, whatever the check
      {ErrorMeaning::kOwn, Failure::kOwnError},
  };
  for (const auto& c : answering) {
    SCOPED_TRACE(static_cast<int>(c.meaning));
    EXPECT_EQ(ClassifyFailure(c.meaning, MediumState::kAnswers), c.expected);
  }
}

TEST(MeaningOfError, EveryCodeAFailureSiteMaySee) {
  const struct {
    unsigned code;
    ErrorMeaning meaning;
  } cases[] = {
      {0, ErrorMeaning::kMedium},  // data that read back short or wrong
#ifdef _WIN32
      {ERROR_CRC, ErrorMeaning::kMedium},
      {ERROR_IO_DEVICE, ErrorMeaning::kMedium},
      {ERROR_SECTOR_NOT_FOUND, ErrorMeaning::kMedium},
      {ERROR_READ_FAULT, ErrorMeaning::kMedium},
      {ERROR_WRITE_FAULT, ErrorMeaning::kMedium},
      {ERROR_WRITE_PROTECT, ErrorMeaning::kMedium},
      {ERROR_GEN_FAILURE, ErrorMeaning::kMedium},
      {ERROR_FILE_NOT_FOUND, ErrorMeaning::kNotFound},
      {ERROR_PATH_NOT_FOUND, ErrorMeaning::kNotFound},
      {ERROR_NOT_READY, ErrorMeaning::kDeviceGone},
      {ERROR_DEV_NOT_EXIST, ErrorMeaning::kDeviceGone},
      {ERROR_DEVICE_NOT_CONNECTED, ErrorMeaning::kDeviceGone},
      {ERROR_NO_MEDIA_IN_DRIVE, ErrorMeaning::kDeviceGone},
      {ERROR_MEDIA_CHANGED, ErrorMeaning::kDeviceGone},
      {ERROR_INVALID_DRIVE, ErrorMeaning::kDeviceGone},
      {ERROR_WRONG_DISK, ErrorMeaning::kDeviceGone},
      {ERROR_FILE_INVALID, ErrorMeaning::kDeviceGone},
      {ERROR_UNRECOGNIZED_VOLUME, ErrorMeaning::kDeviceGone},
      {ERROR_SHARING_VIOLATION, ErrorMeaning::kOwn},
      {ERROR_LOCK_VIOLATION, ErrorMeaning::kOwn},
      {ERROR_BUSY, ErrorMeaning::kOwn},
      {ERROR_TOO_MANY_OPEN_FILES, ErrorMeaning::kOwn},
      {ERROR_NOT_ENOUGH_MEMORY, ErrorMeaning::kOwn},
      {ERROR_OUTOFMEMORY, ErrorMeaning::kOwn},
      {ERROR_NO_SYSTEM_RESOURCES, ErrorMeaning::kOwn},
      {ERROR_WORKING_SET_QUOTA, ErrorMeaning::kOwn},
      {ERROR_NOT_ENOUGH_QUOTA, ErrorMeaning::kOwn},
      {ERROR_ACCESS_DENIED, ErrorMeaning::kOwn},
      {ERROR_INVALID_HANDLE, ErrorMeaning::kOwn},
      {ERROR_INVALID_PARAMETER, ErrorMeaning::kOwn},
      {ERROR_FILE_EXISTS, ErrorMeaning::kOwn},
      {ERROR_ALREADY_EXISTS, ErrorMeaning::kOwn},
      {ERROR_FILENAME_EXCED_RANGE, ErrorMeaning::kOwn},
      {ERROR_DISK_FULL, ErrorMeaning::kOwn},
      {ERROR_HANDLE_DISK_FULL, ErrorMeaning::kOwn},
      {kWindowsDiskQuotaExceeded, ErrorMeaning::kOwn},
      {kWindowsStoppedOnSymlink, ErrorMeaning::kOwn},
#else
      {EIO, ErrorMeaning::kMedium},
      {ENODATA, ErrorMeaning::kMedium},    // the block layer's medium error
      {EILSEQ, ErrorMeaning::kMedium},     // a checksum that failed
      {EBADMSG, ErrorMeaning::kMedium},    // a file system's checksum
      {EUCLEAN, ErrorMeaning::kMedium},    // records the file system found damaged
      {EROFS, ErrorMeaning::kMedium},      // turned read-only after an error
      {ETIMEDOUT, ErrorMeaning::kMedium},  // a request the device never finished
      {EREMOTEIO, ErrorMeaning::kMedium},
      {ENOENT, ErrorMeaning::kNotFound},
      {ENOTDIR, ErrorMeaning::kNotFound},
      {ENODEV, ErrorMeaning::kDeviceGone},
      {ENXIO, ErrorMeaning::kDeviceGone},
      {ENOMEDIUM, ErrorMeaning::kDeviceGone},  // a card pulled from its reader
      {ENOLINK, ErrorMeaning::kDeviceGone},    // the link to the device went down
      {ENOTCONN, ErrorMeaning::kDeviceGone},   // a FUSE file system whose process ended
      {ECONNABORTED, ErrorMeaning::kDeviceGone},
      {ESHUTDOWN, ErrorMeaning::kDeviceGone},
      {ESTALE, ErrorMeaning::kDeviceGone},
      {EBUSY, ErrorMeaning::kOwn},  // another open holds the file, or the device is busy
      {EAGAIN, ErrorMeaning::kOwn},
      {EINTR, ErrorMeaning::kOwn},
      {EMFILE, ErrorMeaning::kOwn},
      {ENFILE, ErrorMeaning::kOwn},
      {ENOMEM, ErrorMeaning::kOwn},
      {ENOBUFS, ErrorMeaning::kOwn},
      {EACCES, ErrorMeaning::kOwn},
      {EPERM, ErrorMeaning::kOwn},
      {ENOLCK, ErrorMeaning::kOwn},
      {EDEADLK, ErrorMeaning::kOwn},
      {ETXTBSY, ErrorMeaning::kOwn},
      {EEXIST, ErrorMeaning::kOwn},
      {EISDIR, ErrorMeaning::kOwn},
      {ELOOP, ErrorMeaning::kOwn},
      {ENAMETOOLONG, ErrorMeaning::kOwn},
      {EBADF, ErrorMeaning::kOwn},
      {EFAULT, ErrorMeaning::kOwn},
      {EINVAL, ErrorMeaning::kOwn},
      {EOVERFLOW, ErrorMeaning::kOwn},
      {EFBIG, ErrorMeaning::kOwn},
      {ENOSPC, ErrorMeaning::kOwn},  // a full volume is no fault of the medium's
      {EDQUOT, ErrorMeaning::kOwn},
#endif
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(MeaningOfError(c.code)), static_cast<int>(c.meaning))
        << "code " << c.code;
  }
}
