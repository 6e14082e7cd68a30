// logind's inhibitor lock, asked for with sd-bus of libsystemd: the small, well-kept client that
// both front ends can share (the desktop program's toolkit has a D-Bus client of its own, the
// terminal program links no toolkit). logind holds the lock while the descriptor it hands out
// stays open.
#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include "platform/sleep_inhibitor.h"

namespace {

// The descriptor of a new inhibitor lock, or -1 where none was granted.
int TakeInhibitorLock() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_system(&bus) < 0) return -1;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  int lock = -1;
  if (sd_bus_call_method(bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                         "org.freedesktop.login1.Manager", "Inhibit", &error, &reply, "ssss",
                         "sleep:idle", "Kestrum", "A storage medium is being tested",
                         "block") >= 0) {
    int granted = -1;
    // The reply owns the descriptor it carries: keep a copy of our own.
    if (sd_bus_message_read(reply, "h", &granted) >= 0 && granted >= 0) {
      lock = fcntl(granted, F_DUPFD_CLOEXEC, 3);
    }
  }
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  sd_bus_flush_close_unref(bus);
  return lock;
}

}  // namespace

SleepInhibitor::SleepInhibitor() {
  lock_ = TakeInhibitorLock();
  held_ = lock_ >= 0;
}

SleepInhibitor::~SleepInhibitor() {
  // The lock ends with its descriptor, whatever close reports.
  if (lock_ >= 0) close(static_cast<int>(lock_));
}
