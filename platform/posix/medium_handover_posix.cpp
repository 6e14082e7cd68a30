// udisks2 over the system bus, with sd-bus: the file systems it unmounts and mounts again are
// found in the kernel's mount table, and each is named to udisks2 by its device node
// (Manager.ResolveDevice), so that this program and the service agree on what is mounted.
#include <fcntl.h>
#include <sys/stat.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>

#include "platform/medium_handover.h"
#include "platform/posix/mount_table.h"
#include "platform/posix/sysfs_block.h"
#include "platform/text.h"

namespace {

constexpr const char* kService = "org.freedesktop.UDisks2";
constexpr const char* kManager = "/org/freedesktop/UDisks2/Manager";
// A call may wait for the user to answer polkit's password prompt.
constexpr uint64_t kCallMicroseconds = 10ull * 60 * 1000 * 1000;

struct Bus {
  ~Bus() { sd_bus_flush_close_unref(bus); }
  sd_bus* bus = nullptr;
};

struct Reply {
  ~Reply() {
    sd_bus_message_unref(message);
    sd_bus_error_free(&error);
  }
  sd_bus_message* message = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
};

HandoverError Failed(HandoverFailure failure, std::string message = "") {
  return {failure, 0, std::move(message)};
}

// What the service's refusal means: its own words where it gave some, else the system's error
// (`result`, a negative errno), whose text the caller takes in the user's language.
HandoverError FromBusError(const sd_bus_error& error, int result) {
  const std::string name = error.name ? error.name : "";
  HandoverFailure failure = HandoverFailure::kFailed;
  if (name.starts_with("org.freedesktop.UDisks2.Error.NotAuthorized") ||
      name == SD_BUS_ERROR_ACCESS_DENIED || name == SD_BUS_ERROR_INTERACTIVE_AUTHORIZATION_REQUIRED) {
    failure = HandoverFailure::kNotAuthorized;
  } else if (name == "org.freedesktop.UDisks2.Error.DeviceBusy") {
    failure = HandoverFailure::kBusy;
  } else if (name.empty() || name == SD_BUS_ERROR_SERVICE_UNKNOWN ||
             name == SD_BUS_ERROR_NAME_HAS_NO_OWNER || name == SD_BUS_ERROR_NO_REPLY ||
             name == SD_BUS_ERROR_DISCONNECTED) {
    failure = HandoverFailure::kNoService;
  }
  if (error.message) return {failure, 0, error.message};
  return {failure, static_cast<unsigned>(-result), ""};
}

// Calls `method` of `object` with the arguments `append` adds, waiting as long as a password
// prompt may take.
template <typename Append>
HandoverError Call(sd_bus* bus, const std::string& object, const char* interface,
                   const char* method, Append append, Reply* reply) {
  sd_bus_message* call = nullptr;
  int result = sd_bus_message_new_method_call(bus, &call, kService, object.c_str(), interface,
                                              method);
  if (result >= 0) result = append(call);
  if (result >= 0) result = sd_bus_call(bus, call, kCallMicroseconds, &reply->error,
                                        &reply->message);
  sd_bus_message_unref(call);
  return result >= 0 ? HandoverError{} : FromBusError(reply->error, result);
}

int NoOptions(sd_bus_message* call) { return sd_bus_message_append(call, "a{sv}", 0); }

// The object udisks2 keeps for the device node `node`.
HandoverError Resolve(sd_bus* bus, const std::string& node, std::string* object) {
  Reply reply;
  if (HandoverError error = Call(
          bus, kManager, "org.freedesktop.UDisks2.Manager", "ResolveDevice",
          [&](sd_bus_message* call) {
            return sd_bus_message_append(call, "a{sv}a{sv}", 1, "path", "s", node.c_str(), 0);
          },
          &reply)) {
    return error;
  }
  const char* found = nullptr;
  if (sd_bus_message_enter_container(reply.message, 'a', "o") < 0 ||
      sd_bus_message_read(reply.message, "o", &found) <= 0) {
    return Failed(HandoverFailure::kFailed, "udisks2 does not know " + node);
  }
  *object = found;
  return {};
}

std::string NodeOf(dev_t device) { return "/dev/" + SysfsBlockOf(device).name; }

HandoverError OpenBus(Bus* bus) {
  const int result = sd_bus_open_system(&bus->bus);
  if (result < 0) return {HandoverFailure::kNoService, static_cast<unsigned>(-result), ""};
  // udisks2 may have polkit ask the user for a password while the call waits.
  sd_bus_set_allow_interactive_authorization(bus->bus, 1);
  return {};
}

}  // namespace

HandoverError MediumHandover::Take(const std::string& path, BlockDevice* device) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return {HandoverFailure::kOpen, unsigned(errno), ""};
  if (!S_ISBLK(status.st_mode)) return {HandoverFailure::kOpen, ENOTBLK, ""};
  Bus bus;
  if (HandoverError error = OpenBus(&bus)) return error;
  const auto undo = [this](HandoverError error) {
    GiveBack();
    return error;
  };
  for (const MountEntry& mount : MountsOn(RelatedDevices(status.st_rdev))) {
    // A file system mounted at several places is unmounted once.
    bool done = false;
    for (const Unmounted& before : unmounted_) done = done || before.mountPoint == mount.mountPoint;
    std::string object;
    if (HandoverError error = Resolve(bus.bus, NodeOf(mount.device), &object)) return undo(error);
    for (const Unmounted& before : unmounted_) done = done || before.object == object;
    if (done) continue;
    Reply reply;
    if (HandoverError error = Call(bus.bus, object, "org.freedesktop.UDisks2.Filesystem",
                                   "Unmount", NoOptions, &reply)) {
      return undo(error);
    }
    unmounted_.push_back({object, mount.mountPoint, ""});
  }
  std::string object;
  if (HandoverError error = Resolve(bus.bus, path, &object)) return undo(error);
  Reply reply;
  if (HandoverError error = Call(
          bus.bus, object, "org.freedesktop.UDisks2.Block", "OpenDevice",
          [](sd_bus_message* call) {
            return sd_bus_message_append(call, "sa{sv}", "rw", 1, "flags", "i", O_EXCL);
          },
          &reply)) {
    return undo(error);
  }
  int handed = -1;
  if (sd_bus_message_read(reply.message, "h", &handed) < 0 || handed < 0) {
    return undo(Failed(HandoverFailure::kFailed, "udisks2 handed over no device"));
  }
  // The reply owns the descriptor it carries: take a copy of our own.
  const int own = fcntl(handed, F_DUPFD_CLOEXEC, 3);
  if (own < 0) return undo({HandoverFailure::kOpen, unsigned(errno), ""});
  if (unsigned code = device->Adopt(own, path)) return undo({HandoverFailure::kOpen, code, ""});
  return {};
}

HandoverError MediumHandover::GiveBack() {
  HandoverError first;
  Bus bus;
  if (unmounted_.empty()) return first;
  if (HandoverError error = OpenBus(&bus)) return error;
  for (Unmounted& fileSystem : unmounted_) {
    if (!fileSystem.mountedAt.empty()) continue;
    Reply reply;
    HandoverError error = Call(bus.bus, fileSystem.object, "org.freedesktop.UDisks2.Filesystem",
                               "Mount", NoOptions, &reply);
    const char* at = nullptr;
    if (!error && sd_bus_message_read(reply.message, "s", &at) > 0) fileSystem.mountedAt = at;
    if (error && !first) first = error;
  }
  return first;
}

std::wstring MediumHandover::Relocated(const std::wstring& path) const {
  const std::string name = Utf8FromWide(path.c_str());
  for (const Unmounted& fileSystem : unmounted_) {
    const std::string& from = fileSystem.mountPoint;
    if (fileSystem.mountedAt.empty() || !name.starts_with(from)) continue;
    if (name.size() > from.size() && name[from.size()] != '/') continue;
    return WideFromUtf8(fileSystem.mountedAt + name.substr(from.size()));
  }
  return path;
}
