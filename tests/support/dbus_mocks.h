// Desktop services of the tests' own: a private message bus (dbus-daemon) with one of
// python-dbusmock's templates on it, made this process's system or session bus for as long as
// the object lives. Children started meanwhile inherit the address. Needs dbus-daemon and
// /usr/bin/python3 with dbusmock; tests skip with WhyUnavailable(). POSIX.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class DbusMock {
 public:
  // Why none can be started here, or empty when one can.
  static std::string WhyUnavailable();

  DbusMock(const DbusMock&) = delete;
  DbusMock& operator=(const DbusMock&) = delete;

  bool Ready() const { return ready_; }

 protected:
  // Starts the bus, makes it the bus that `variable` names, and runs `dbusmockTemplate` on it
  // (`onSystemBus`: as the system bus), logging the calls it takes to `log` (empty: nowhere).
  // Ready once `answers` returns true. Reports through the test framework where it cannot.
  // `parameters` (JSON, empty for none) go to the template.
  DbusMock(const char* variable, bool onSystemBus, const char* dbusmockTemplate,
           const std::string& log, bool (*answers)(), const std::string& parameters = "");
  ~DbusMock();

 private:
  const char* variable_;
  pid_t bus_ = -1;
  pid_t service_ = -1;
  bool ready_ = false;
};

// logind, on the system bus: a run's inhibitor lock can be seen being taken and dropped.
class MockLogind : public DbusMock {
 public:
  MockLogind();
  // The inhibitor locks held now, each as "what who mode".
  std::vector<std::string> Inhibitors() const;
  // Waits up to five seconds for the locks to be `expected`; true when they came to be.
  bool WaitForInhibitors(const std::vector<std::string>& expected) const;
};

// A notification daemon, on the session bus, that logs each notification it is sent.
class MockNotificationDaemon : public DbusMock {
 public:
  explicit MockNotificationDaemon(const std::string& log);
};

// udisks2, on the system bus (tests/support/udisks2_mock.py): it knows the device nodes
// `devices`, really unmounts and mounts their file systems and opens them for the caller,
// logging every call to `log`. `refuse` names a method that answers with the error `error`
// instead; `mountAt`, where given, is where Mount mounts.
class MockUdisks : public DbusMock {
 public:
  struct Options {
    std::vector<std::string> devices = {};
    std::string refuse = "";
    std::string error = "org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain";
    std::string mountAt = "";
  };
  MockUdisks(const Options& options, const std::string& log);
  // The methods called so far, in order, by name.
  std::vector<std::string> Calls() const;

 private:
  std::string log_;
};

// Points this process's system bus at an address where nothing answers, until it goes away.
class NoSystemBus {
 public:
  NoSystemBus();
  ~NoSystemBus();
};
