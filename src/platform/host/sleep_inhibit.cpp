/*
 * Runs a child process that blocks the host's sleep while a hold is wanted and the inhibitor is
 * enabled. The wish and the permission are separate flags, so they can come in either order:
 * setup() starts the child at once when a hold was asked for earlier. Children told to end are
 * listed and collected on later calls, so no caller waits for one.
 */
#include "platform/host/sleep_inhibit.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace pc {

namespace {
bool g_heldOff = false;
bool g_enabled = false;
std::string g_who;
std::string g_program;
std::string g_bus;
pid_t g_child = -1;
std::vector<pid_t> g_ended;  // sent SIGTERM, not reaped yet

bool exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}
bool runnable(const std::string& path) {
  return ::access(path.c_str(), X_OK) == 0;
}

// Collects inhibitors that have ended, without waiting for any.
void reap() {
  // waitpid gives 0 while a child still runs. Its pid (now collected) or -1 (nothing to collect)
  // both drop the entry.
  std::erase_if(g_ended, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
  if (g_child > 0 && ::waitpid(g_child, nullptr, WNOHANG) != 0) g_child = -1;
}

void endInhibitor() {
  if (g_child > 0) {
    ::kill(g_child, SIGTERM);
    g_ended.push_back(g_child);
    g_child = -1;
  }
  reap();
}

void endAtExit() {
  endInhibitor();
}

void startInhibitor() {
  reap();
  if (g_child > 0) return;  // still holding
  // With no usable program or bus socket nothing is started and g_child stays -1; the next hold
  // tries again.
  if (g_program.empty() || !runnable(g_program) || !exists(g_bus)) return;

  // Everything the child needs is made before fork: after it, only calls
  // that are safe in the child of a threaded process.
  std::string who = "--who=" + g_who;
  // The array points into who and g_program, so both must stay unchanged until the fork.
  std::vector<const char*> argv = {
      g_program.c_str(), "--what=sleep:idle", who.c_str(), "--why=logging a survey", "--mode=block",
      "sleep",           "infinity",          nullptr};
  pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0) return;
  if (pid == 0) {
    // Its own process group: keys typed at the terminal must not end it. It
    // ends with the logger, however the logger ends.
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The death signal covers a parent that ends after prctl. If it ended before that, the parent
    // id has already changed and the child leaves by itself.
    if (::getppid() != parent) ::_exit(0);
    // Ignored signals and the signal mask survive exec; left as inherited, they could keep SIGTERM
    // from ending the inhibitor.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGPIPE, SIGTERM, SIGHUP})
      ::sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, 3U, ~0U, 0U) != 0)
#endif
      for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    ::execv(argv[0], const_cast<char* const*>(argv.data()));
    ::_exit(127);
  }
  g_child = pid;
  static bool registered = false;
  if (!registered) registered = std::atexit(endAtExit) == 0;
}

void setup(const std::string& who, const std::string& program, const std::string& bus) {
  g_enabled = true;
  g_who = who;
  g_program = program;
  g_bus = bus;
  if (g_heldOff) startInhibitor();
}
}  // namespace

void holdOffHostSleep(bool on) {
  g_heldOff = on;
  if (!g_enabled) return;
  if (on)
    startInhibitor();
  else
    endInhibitor();
}

bool hostSleepHeldOff() {
  return g_heldOff;
}

void enableHostSleepInhibitor(const std::string& who) {
  std::string program;
  for (const char* p : {"/usr/bin/systemd-inhibit", "/bin/systemd-inhibit"})
    if (runnable(p)) {
      program = p;
      break;
    }
  setup(who, program, "/run/dbus/system_bus_socket");
}

void enableHostSleepInhibitor(const std::string& who, const std::string& program,
                              const std::string& busSocket) {
  setup(who, program, busSocket);
}

void disableHostSleepInhibitor() {
  endInhibitor();
  // g_heldOff is kept, so enabling again during a hold starts a new inhibitor.
  g_enabled = false;
}

int hostSleepInhibitorPid() {
  reap();
  return g_child;
}

}  // namespace pc
