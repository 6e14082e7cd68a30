// A logind of the tests' own: a private message bus (dbus-daemon) with python-dbusmock's logind
// on it, made this process's system bus (DBUS_SYSTEM_BUS_ADDRESS) for as long as the object
// lives, so that a run's inhibitor lock can be seen being taken and dropped. Children started
// meanwhile inherit the address. Needs dbus-daemon and /usr/bin/python3 with dbusmock; tests
// skip with WhyUnavailable(). POSIX.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class MockLogind {
 public:
  // Why none can be started here, or empty when one can.
  static std::string WhyUnavailable();

  MockLogind();  // reports through the test framework where it cannot start
  ~MockLogind();
  MockLogind(const MockLogind&) = delete;
  MockLogind& operator=(const MockLogind&) = delete;

  bool Ready() const { return ready_; }
  // The inhibitor locks held now, each as "what who mode".
  std::vector<std::string> Inhibitors() const;
  // Waits up to five seconds for the locks to be `expected`; true when they came to be.
  bool WaitForInhibitors(const std::vector<std::string>& expected) const;

 private:
  pid_t bus_ = -1;
  pid_t logind_ = -1;
  bool ready_ = false;
};

// Points this process's system bus at an address where nothing answers, until it goes away.
class NoSystemBus {
 public:
  NoSystemBus();
  ~NoSystemBus();
};
