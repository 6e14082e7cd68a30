/*
 * Starts a private dbus-daemon and publishes its address in an environment variable. It then
 * launches a python-dbusmock template that connects there and polls a readiness check until the
 * mock answers. The destructor stops the mock, then the bus, then removes the variable. The
 * subclasses fill in logind, a notification daemon and a UDisks2 mock, each with its own readiness
 * probe. NoSystemBus instead points the system bus address at a path that does not exist.
 */
#include "tests/support/dbus_mocks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

extern char** environ;

namespace {

constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kBusDaemon = "dbus-daemon";

// posix_spawnp searches PATH for argv[0]. Standard input and standard error go to /dev/null, and
// standard output goes to outputTo or /dev/null. Returns -1 when the spawn fails.
pid_t Spawn(const std::vector<std::string>& arguments, int outputTo) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // What the bus and the mock say of every call is of no use to a test's output.
  if (outputTo >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outputTo, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) child = -1;
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

// Ignores non-positive ids, such as the -1 from a failed Spawn. Otherwise it sends SIGTERM and
// waits so that the child is reaped.
void Stop(pid_t child) {
  if (child <= 0) return;
  kill(child, SIGTERM);
  int status;
  waitpid(child, &status, 0);
}

// Calls ListInhibitors on the system bus; false when logind does not answer.
bool ListInhibitors(std::vector<std::string>* locks) {
  sd_bus* bus = nullptr;
  if (sd_bus_open_system(&bus) < 0) return false;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  // listed is true only when the call succeeded and the reply opened as an array of (ssssuu)
  // structs.
  bool listed = sd_bus_call_method(bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                                   "org.freedesktop.login1.Manager", "ListInhibitors", &error,
                                   &reply, "") >= 0 &&
                sd_bus_message_enter_container(reply, 'a', "(ssssuu)") >= 0;
  const char *what, *who, *why, *mode;
  uint32_t user, process;
  while (listed &&
         sd_bus_message_read(reply, "(ssssuu)", &what, &who, &why, &mode, &user, &process) > 0) {
    // Only what, who and mode are kept: a struct with what "sleep", who "app" and mode "block"
    // becomes "sleep app block".
    locks->push_back(std::string(what) + " " + who + " " + mode);
  }
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  sd_bus_flush_close_unref(bus);
  return listed;
}

}  // namespace

std::string DbusMock::WhyUnavailable() {
  if (access(kPython, X_OK) != 0) return std::string(kPython) + " missing";
  // A non-zero status here means python3 could not import the module.
  if (system("/usr/bin/python3 -c 'import dbusmock' 2>/dev/null") != 0) {
    return "python3-dbusmock missing";
  }
  if (system("command -v dbus-daemon >/dev/null") != 0) return "dbus-daemon missing";
  return "";
}

DbusMock::DbusMock(const char* variable, bool onSystemBus, const char* dbusmockTemplate,
                   const std::string& log, bool (*answers)(), const std::string& parameters)
    : variable_(variable) {
  int address[2];
  if (pipe(address) != 0) {
    ADD_FAILURE() << "pipe";
    return;
  }
  // --print-address=1 makes the daemon write its address to standard output, which is the pipe's
  // write end. --nofork keeps the daemon as the spawned process, so Stop ends the daemon itself.
  bus_ = Spawn({kBusDaemon, "--session", "--nofork", "--print-address=1"}, address[1]);
  // The parent closes its copy of the write end, so the read below sees end of file if the daemon
  // exits without printing an address.
  close(address[1]);
  std::string line;
  char c;
  while (read(address[0], &c, 1) == 1 && c != '\n') line += c;
  close(address[0]);
  if (bus_ < 0 || line.empty()) {
    ADD_FAILURE() << "no private bus came up";
    return;
  }
  // The variable is set before the mock is spawned and before answers() runs, so both reach the
  // private bus and not the machine's own.
  setenv(variable_, line.c_str(), 1);
  std::vector<std::string> service = {kPython, "-m", "dbusmock", "--template", dbusmockTemplate};
  if (onSystemBus) service.push_back("--system");
  if (!log.empty()) service.insert(service.end(), {"-l", log});
  if (!parameters.empty()) service.insert(service.end(), {"-p", parameters});
  service_ = Spawn(service, -1);
  // answers() is tried up to 100 times, 100 ms apart, which is about 10 seconds.
  for (int waited = 0; waited < 100 && !ready_; ++waited) {
    ready_ = answers();
    if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!ready_) ADD_FAILURE() << "the mock " << dbusmockTemplate << " did not answer";
}

DbusMock::~DbusMock() {
  Stop(service_);
  Stop(bus_);
  unsetenv(variable_);
}

// The mock counts as ready once ListInhibitors succeeds, and the list itself is thrown away.
MockLogind::MockLogind()
    : DbusMock("DBUS_SYSTEM_BUS_ADDRESS", true, "logind", "", [] {
        std::vector<std::string> locks;
        return ListInhibitors(&locks);
      }) {}

MockNotificationDaemon::MockNotificationDaemon(const std::string& log)
    : DbusMock("DBUS_SESSION_BUS_ADDRESS", false, "notification_daemon", log, [] {
        // Ready once the service owns its name on the bus.
        sd_bus* bus = nullptr;
        if (sd_bus_open_user(&bus) < 0) return false;
        const bool owned =
            sd_bus_get_name_creds(bus, "org.freedesktop.Notifications", 0, nullptr) >= 0;
        sd_bus_flush_close_unref(bus);
        return owned;
      }) {}

namespace {

// `text` as a JSON string.
std::string JsonString(const std::string& text) {
  // Only quotes and backslashes are escaped: a"b becomes "a\"b".
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// With devices {"sda", "sdb"}, refuse "a" and error "b", this gives {"devices": ["sda", "sdb"],
// "refuse": "a", "error": "b"}. mount_at is added only when mountAt is not empty.
std::string UdisksParameters(const MockUdisks::Options& options) {
  std::string devices;
  for (const std::string& device : options.devices) {
    devices += (devices.empty() ? "" : ", ") + JsonString(device);
  }
  std::string json = "{\"devices\": [" + devices + "], \"refuse\": " + JsonString(options.refuse) +
                     ", \"error\": " + JsonString(options.error);
  if (!options.mountAt.empty()) json += ", \"mount_at\": " + JsonString(options.mountAt);
  return json + "}";
}

}  // namespace

MockUdisks::MockUdisks(const Options& options, const std::string& log)
    : DbusMock(
          "DBUS_SYSTEM_BUS_ADDRESS", true, KESTRUM_UDISKS2_MOCK, log,
          [] {
            sd_bus* bus = nullptr;
            if (sd_bus_open_system(&bus) < 0) return false;
            const bool owned =
                sd_bus_get_name_creds(bus, "org.freedesktop.UDisks2", 0, nullptr) >= 0;
            sd_bus_flush_close_unref(bus);
            return owned;
          },
          UdisksParameters(options)),
      log_(log) {}

std::vector<std::string> MockUdisks::Calls() const {
  // The log's lines: "TIME METHOD(ARGUMENTS)" or "TIME METHOD raised: ...".
  std::vector<std::string> calls;
  std::ifstream log(log_);
  for (std::string line; std::getline(log, line);) {
    const size_t start = line.find(' ');
    if (start == std::string::npos || line.find(" raised: ") != std::string::npos) continue;
    // The method name runs from after the first blank to the next "(" or blank. If there is
    // neither, end is npos and substr takes the rest of the line.
    const size_t end = line.find_first_of("( ", start + 1);
    calls.push_back(line.substr(start + 1, end - start - 1));
  }
  return calls;
}

std::vector<std::string> MockLogind::Inhibitors() const {
  std::vector<std::string> locks;
  ListInhibitors(&locks);
  return locks;
}

// Tries up to 50 times, 100 ms apart, for about 5 seconds. The match is exact and order-sensitive
// on the "what who mode" strings.
bool MockLogind::WaitForInhibitors(const std::vector<std::string>& expected) const {
  for (int waited = 0; waited < 50; ++waited) {
    if (Inhibitors() == expected) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

NoSystemBus::NoSystemBus() {
  // The path does not exist, so every system bus connection fails while the object lives. The
  // destructor unsets the variable rather than restoring any earlier value.
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/kestrum-no-bus", 1);
}

NoSystemBus::~NoSystemBus() { unsetenv("DBUS_SYSTEM_BUS_ADDRESS"); }
