// Taking a medium that the desktop mounted for the user over for the quick probe, and giving it
// back: on Linux through udisks2 on the system bus (sd-bus of libsystemd, as the inhibitor
// lock), which unmounts its file systems, opens the whole device for this program alone (polkit
// asks the user for a password where the user may not do so already) and mounts them again. On
// Windows the device is opened directly, which locks and dismounts its volumes; the system
// mounts them again once it is closed. The calls block, for as long as the user takes to answer
// a password prompt: a worker thread's. One MediumHandover per medium taken.
#pragma once

#include <string>
#include <vector>

#include "platform/block_device.h"

enum class HandoverFailure {
  kNone,
  kNotAuthorized,  // the user or the system's policy did not allow it
  kNoService,      // no udisks2 answers on the system bus
  kBusy,           // a file system could not be unmounted, or the device is held: in use
  kFailed,         // anything else the service refused; `message` says what
  kOpen,           // the descriptor handed over could not be taken (`systemCode`)
};

struct HandoverError {
  HandoverFailure failure = HandoverFailure::kNone;
  unsigned systemCode = 0;
  std::string message;  // UTF-8: the service's own words, where it gave some

  explicit operator bool() const { return failure != HandoverFailure::kNone; }
};

class MediumHandover {
 public:
  MediumHandover() = default;
  MediumHandover(const MediumHandover&) = delete;
  MediumHandover& operator=(const MediumHandover&) = delete;

  // Unmounts every file system mounted from the whole device at `path` (UTF-8: /dev/sdb,
  // \\.\PhysicalDrive2) or its partitions, and opens the device for the probe into `device`
  // (REQUIRES: not open). Where something fails after file systems were unmounted, they are
  // mounted again before it returns: nothing is left touched.
  HandoverError Take(const std::string& path, BlockDevice* device);
  // Mounts again what Take unmounted (REQUIRES: the device closed). Those it cannot mount stay
  // unmounted; the first failure is returned.
  HandoverError GiveBack();
  // Where `path` (a file or folder on a file system that Take unmounted) lies now that it is
  // mounted again, maybe at another mount point; `path` itself otherwise.
  std::wstring Relocated(const std::wstring& path) const;

 private:
  struct Unmounted {
    std::string object;      // the file system's object on the bus
    std::string mountPoint;  // where it was mounted
    std::string mountedAt;   // where GiveBack mounted it; empty until then
  };
  std::vector<Unmounted> unmounted_;
};
