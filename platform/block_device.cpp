/*
 * Takes over an already opened device's handle and path, then learns its size, closing the device
 * where that fails.
 */
#include "platform/block_device.h"

unsigned BlockDevice::Take(intptr_t handle, const std::string& path) {
  handle_ = handle;
  path_ = path;
  // ReadSize runs on the handle stored just above; on its error the device is closed, so it is
  // left not open, and ReadSize's error is returned rather than Close's.
  if (unsigned error = ReadSize()) {
    Close();
    return error;
  }
  return 0;
}
