// The launcher: reads the machine configuration (the command line and the
// configuration file, by the table of launch_options.h), sets the machine
// up, runs the logger and takes the machine down again. The logger itself
// reads no arguments and no environment.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cmdline/help.h"
#include "cmdline/parse.h"
#include "platform/front/frontend.h"
#include "platform/front/key_front_end.h"
#include "platform/front/launch_options.h"
#include "platform/host/port_holder.h"
#include "platform/host/port_list.h"
#include "platform/host/realtime_backend.h"
#include "platform/host/serial_host.h"
#include "platform/host/sleep_inhibit.h"
#include "platform/machine/bios.h"
#include "platform/machine/endpoint.h"
#include "platform/machine/files.h"
#include "platform/machine/launcher.h"
#include "platform/machine/machine.h"
#include "platform/machine/trace.h"

namespace {

void entry(FILE* out, int indent, int whatAt, const std::string& syntax, const std::string& what) {
  int col = std::fprintf(out, "%*s%s", indent, "", syntax.c_str());
  if (col + 2 > whatAt) {
    std::fprintf(out, "\n");
    col = 0;
  }
  std::fprintf(out, "%*s", whatAt - col, "");
  cmdline::writeFolded(out, whatAt, whatAt, what);
}

// Every option the edition accepts (the launcher's table); the simulated
// devices' endpoints and their options as the devices describe them (the
// same tables they are read with); the configuration and the options in
// force.
void usage(FILE* out, const pc::Configuration& config) {
  std::fprintf(out,
               "Usage: %s [OPTION]...\n"
               "Field data logger for ground-conductivity meters, %s edition.\n\n",
               editionName, editionName);
  cmdline::writeOptionHelp(out, pc::launcherProgram());
  cmdline::writeFolded(out, 0, 0,
                       "\nAn option's value follows its name after '=' or as the next "
                       "argument: --dir=DIR or --dir DIR.");
  std::fprintf(out, "\nENDPOINT, what a serial port is connected to:\n");
  entry(out, 2, 26, "/dev/ttyUSB0, /dev/serial/by-id/...", "a serial device");
  entry(out, 2, 26, "pty", "a new pseudo-terminal for another program (its path is printed)");
  entry(out, 2, 26, "pty:LINK",
        "the same, and LINK made a symbolic link to it (the status line shows LINK)");
  entry(out, 2, 26, "gpsd[:HOST[:PORT][:DEVICE]]",
        "the NMEA sentences of a GPS receiver that gpsd serves (default localhost, port 2947, "
        "every device), for the GPS port: programs share the receiver through gpsd");
  for (const pc::EndpointKindHelp& kind : pc::endpointKindHelp()) {
    entry(out, 2, 26, kind.syntax, kind.what + (kind.options.empty() ? "" : "; options:"));
    for (const pc::EndpointOptionHelp& o : kind.options) entry(out, 6, 30, o.syntax, o.what);
  }
  std::fputc('\n', out);
  pc::writeConfigurationHelp(out, config, editionName);
  std::fprintf(out, "\nKeys kept by the terminal for the machine:");
  std::string keys;
  for (const pc::MachineKey& k : pc::machineKeys())
    keys += std::string(keys.empty() ? "" : ", ") + k.key + " " + k.label;
  cmdline::writeFolded(out, 42, 0, keys + ".");
  cmdline::writeFolded(out, 0, 0,
                       "Esc or Alt with a digit is a function key, for terminals that keep some "
                       "for themselves: Esc 1 .. Esc 9 are F1 .. F9, Esc 0 is F10.");
  cmdline::writeFolded(
      out, 0, 0,
      "The terminal must hold the field computer's screen: " + fieldComputerScreens() +
          ", more for the graphic screen with --zoom above 1; one row more "
          "shows the status line.");
}

// The serial ports to cable to. FIELDLOGGER_PORTS_ROOT, for tests only, lists
// those of a tree of its own instead of the system's /sys and /dev.
void listPorts(bool plain) {
  const char* root = std::getenv("FIELDLOGGER_PORTS_ROOT");
  pc::printSerialPorts(stdout, pc::listSerialPorts(root ? root : ""), plain);
}

struct Launch {
  pc::LaunchOptions opt;
  bool given[4] = {false, false, false, false};  // named on the command line or in the file
  std::string trace;
  std::string dir;  // the settings and data files' folder; empty: the current one
};

void onTerminate(int) {
  pc::requestHalt();
  pc::RealtimeBackend::wakeFromSignal();
}

int usageError(const std::string& what) {
  std::fprintf(stderr, "%s: %s (try --help)\n", editionName, what.c_str());
  return 2;
}

// The command line, then the configuration file under it. False when the
// program ends here, with *code its exit status (--help, --version, bad
// usage, a configuration file that cannot be read).
bool parse(int argc, char** argv, Launch& launch, int* code) {
  using namespace pc;
  cmdline::Values given;
  std::string error;
  *code = 0;
  if (!cmdline::parseArguments(launcherProgram(), argc, argv, &given, &error)) {
    *code = usageError(error);
    return false;
  }
  if (!given.operands.empty()) {
    *code = usageError("'" + given.operands[0] + "' is not an option");
    return false;
  }
  if (given.flag(kVersion)) {
    std::printf("%s %s\n", editionName, editionVersion());
    return false;
  }
  if (given.has(kListPorts)) {
    listPorts(given.text(kListPorts) == "plain");
    return false;
  }
  const Configuration config = configure(given, editionName);
  if (given.flag(kHelp)) {
    usage(stdout, config);
    if (!config.error.empty()) std::fprintf(stderr, "%s: %s\n", editionName, config.error.c_str());
    *code = config.error.empty() ? 0 : 2;
    return false;
  }
  if (!config.error.empty()) {
    std::fprintf(stderr, "%s: %s\n", editionName, config.error.c_str());
    *code = 2;
    return false;
  }
  const cmdline::Values& v = config.values;
  for (int i = 0; i < 4; ++i) {
    launch.opt.com[i] = v.text(kCom1 + i);
    const cmdline::Setting* s = v.find(kCom1 + i);
    launch.given[i] = s && s->origin != cmdline::Origin::Default;
    launch.opt.comNamed[i] = launch.given[i];
  }
  const cmdline::Setting* dir = v.find(kDir);
  if (dir && dir->origin != cmdline::Origin::Default) launch.dir = dir->value;
  launch.trace = v.text(kTrace);
  launch.opt.headless = v.flag(kHeadless);
  launch.opt.zoom = static_cast<int>(v.integer(kZoom, 1));
  launch.opt.lineBaud = v.integer(kTerminalBaud, 0);
  launch.opt.program = editionName;
  return true;
}

// The folder of the settings and data files: made when it is missing (its
// parent must be there), and checked to be a folder this user may write in
// before anything starts. Empty: the current folder.
bool useDirectory(const std::string& dir, std::string* error) {
  if (dir.empty()) {
    char cwd[4096];
    pc::setWorkingDirectory(::getcwd(cwd, sizeof cwd) ? cwd : ".");
    return true;
  }
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) {
    if (errno != ENOENT || ::mkdir(dir.c_str(), 0777) != 0 || ::stat(dir.c_str(), &st) != 0) {
      *error = "--dir " + dir + ": " + std::strerror(errno);
      return false;
    }
  }
  if (!S_ISDIR(st.st_mode)) {
    *error = "--dir " + dir + ": not a folder";
    return false;
  }
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    *error = "--dir " + dir + ": " + std::strerror(errno);
    return false;
  }
  pc::setWorkingDirectory(dir);
  return true;
}

// Says what is wrong with a port before the screen starts. Only a device
// the operator named can stop the program: a default that is absent or
// closed to this user is just shown as such in the status line.
bool reportPort(int i, const pc::SerialEndpoint& ep, bool given) {
  const pc::EndpointHealth h = ep.health();
  if (!given) return true;
  switch (h.kind) {
    case pc::EndpointHealth::Waiting:
      std::fprintf(stderr, "COM%d: %s (waiting for it)\n", i + 1, h.why.c_str());
      return true;
    case pc::EndpointHealth::Denied:
    case pc::EndpointHealth::Held:
      std::fprintf(stderr, "%s: COM%d: %s\n", editionName, i + 1, h.why.c_str());
      if (h.holder == "gpsd") std::fputs(pc::gpsdAdvice(i + 1).c_str(), stderr);
      return false;
    default:
      return true;
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerSimulatedDevices();  // before --help, which lists their options
  Launch launch;
  pc::LaunchOptions& opt = launch.opt;
  int code = 0;
  if (!parse(argc, argv, launch, &code)) return code;

  std::string dirError;
  if (!useDirectory(launch.dir, &dirError)) {
    std::fprintf(stderr, "%s: %s\n", editionName, dirError.c_str());
    return 2;
  }

  for (int i = 0; i < 4; ++i) {
    if (opt.com[i].empty()) continue;
    std::string error;
    auto ep = pc::makeEndpoint(opt.com[i], &error);
    if (!ep) {
      std::fprintf(stderr, "%s: COM%d: %s\n", editionName, i + 1, error.c_str());
      return 2;
    }
    if (!reportPort(i, *ep, launch.given[i])) return 2;
    // Another program needs the path of a pseudo-terminal made for it (the
    // status line shows it too, once the screen is up).
    if (opt.com[i] == "pty" || opt.com[i].rfind("pty:", 0) == 0) {
      if (ep->label() != ep->describe())
        std::printf("COM%d: %s (%s)\n", i + 1, ep->describe().c_str(), ep->label().c_str());
      else
        std::printf("COM%d: %s\n", i + 1, ep->describe().c_str());
      std::fflush(stdout);
    }
    pc::bindPort(i, std::move(ep));
  }
  pc::enableHostSleepInhibitor(editionName);
  pc::setSuspendOffHook(pc::holdOffHostSleep);

  std::string error;
  auto machine =
      opt.headless ? pc::makeHeadlessBackend(opt, &error) : pc::makeTerminalBackend(opt, &error);
  if (!machine) {
    std::fprintf(stderr, "%s: %s\n", editionName, error.c_str());
    return 1;
  }

  struct sigaction sa {};
  sa.sa_handler = onTerminate;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  signal(SIGINT, SIG_IGN);  // a slip of the finger must not end a survey
  signal(SIGTSTP, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  // A file-size limit makes the write fail, and the run ends as on a full
  // disk with whole records, instead of the program dying mid-record.
  signal(SIGXFSZ, SIG_IGN);

  pc::setBackend(machine.get());
  if (!launch.trace.empty() && !pc::startTrace(launch.trace, editionName, &error)) {
    pc::shutdownFrontEnd();
    std::fprintf(stderr, "%s: %s\n", editionName, error.c_str());
    return 2;
  }
  try {
    loggerMain();
  } catch (const pc::MachineHalt&) {
  }
  pc::stopTrace();
  pc::closeAllFiles();
  pc::setSuspendOffHook(nullptr);
  pc::disableHostSleepInhibitor();
  pc::unbindAllPorts();
  pc::shutdownFrontEnd();
  pc::setBackend(nullptr);
  machine.reset();
  return pc::frontEndExitStatus();
}
