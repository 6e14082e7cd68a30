// What a system error code alone says of where a failure lies: with the medium, with a device or
// file system that went away, or with this program and the system it runs on. The engine weighs
// it with what the medium itself answers (engine/failure.h). Any thread.
#pragma once

enum class ErrorMeaning {
  kMedium,      // the medium failed the request, or nothing in the code says otherwise
  kNotFound,    // no such file or directory
  kDeviceGone,  // the device, its medium or the process serving its file system went away
  // A limit, a refusal or a mistake of this program or its system (busy, out of descriptors or
  // memory, no permission, a full volume): never the medium's fault.
  kOwn,
};

// The meaning of a system error code (errno on POSIX, GetLastError on Windows). 0, no code at all
// (data that read back short or wrong), means kMedium.
ErrorMeaning MeaningOfError(unsigned code);
