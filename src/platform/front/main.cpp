// The launcher: reads the machine configuration, sets the machine up, runs
// the logger and takes the machine down again. The logger itself reads no
// arguments and no environment.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/front/frontend.h"
#include "platform/front/key_front_end.h"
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

// Writes "what" from column indent, folded at the words to stay within 79
// columns; the first line goes on from column `at` of a line already begun.
void fold(FILE* out, int at, int indent, const std::string& what) {
  int col = at;
  size_t pos = 0;
  bool first = true;
  while (pos < what.size()) {
    size_t end = what.find(' ', pos);
    if (end == std::string::npos) end = what.size();
    const std::string word = what.substr(pos, end - pos);
    pos = end + 1;
    if (!first && col + 1 + static_cast<int>(word.size()) > 79) {
      std::fprintf(out, "\n%*s", indent, "");
      col = indent;
      first = true;
    }
    col += std::fprintf(out, "%s%s", first ? "" : " ", word.c_str());
    first = false;
  }
  std::fputc('\n', out);
}

// One entry: its syntax at column `indent`, what it does beside it (or below
// when the syntax is long), folded at column `whatAt`.
void entry(FILE* out, int indent, int whatAt, const std::string& syntax, const std::string& what) {
  int col = std::fprintf(out, "%*s%s", indent, "", syntax.c_str());
  if (col + 2 > whatAt) {
    std::fprintf(out, "\n");
    col = 0;
  }
  std::fprintf(out, "%*s", whatAt - col, "");
  fold(out, whatAt, whatAt, what);
}

// Every option the edition accepts; the simulated devices' endpoints and
// their options as the devices describe them (the same tables they are read
// with).
void usage(FILE* out) {
  std::fprintf(out,
               "Usage: %s [options]\n"
               "Field data logger for ground-conductivity meters, %s edition.\n\n",
               editionName, editionName);
  entry(out, 2, 18, "--com1=ENDPOINT .. --com4=ENDPOINT", "what a serial port is connected to:");
  entry(out, 6, 30, "/dev/ttyUSB0, /dev/serial/by-id/...", "a serial device");
  entry(out, 6, 30, "pty", "a new pseudo-terminal for another program (its path is printed)");
  entry(out, 6, 30, "pty:LINK",
        "the same, and LINK made a symbolic link to it (the status line shows LINK)");
  for (const pc::EndpointKindHelp& kind : pc::endpointKindHelp()) {
    entry(out, 6, 30, kind.syntax, kind.what + (kind.options.empty() ? "" : "; options:"));
    for (const pc::EndpointOptionHelp& o : kind.options) entry(out, 10, 34, o.syntax, o.what);
  }
  entry(out, 6, 30, "defaults:", "COM1 /dev/ttyS0, COM2 /dev/ttyS1");
  entry(out, 2, 18, "--dir DIR",
        "the folder of the settings, data files and screenshots, made when missing "
        "(default: the current folder); also --dir=DIR");
  entry(out, 2, 18, "--trace=FILE",
        "record every byte of every port, and the keys, in FILE (and what the session left in "
        "FILE.expect)");
  entry(out, 2, 18, "--headless", "no screen; keys are read from standard input");
  entry(out, 2, 18, "--zoom=N",
        "how finely the graphic screen is drawn (1..4, default 1): each 8 x 8 cell becomes 1 x "
        "1, 2 x 1, 2 x 2 or 4 x 2 terminal cells, curves braille dots of 4 x 2, 2 x 2, 2 x 1 "
        "or 1 x 1 pixels (zoom 4: every pixel)");
  entry(out, 2, 18, "--terminal-baud=BAUD",
        "the speed of the terminal's line, which the screen's paints are paced for (a serial "
        "console, a modem, a slow remote link): default the terminal's own where it is a serial "
        "line, else 9600");
  entry(out, 2, 18, "-h, --help", "this text");
  entry(out, 2, 18, "--version", "the program's version");
  std::fprintf(out, "\nKeys kept by the terminal for the machine:");
  std::string keys;
  for (const pc::MachineKey& k : pc::machineKeys())
    keys += std::string(keys.empty() ? " " : ", ") + k.key + " " + k.label;
  fold(out, 42, 0, keys + ".");
  fold(out, 0, 0,
       "Esc or Alt with a digit is a function key, for terminals that keep some for "
       "themselves: Esc 1 .. Esc 9 are F1 .. F9, Esc 0 is F10.");
  fold(out, 0, 0,
       "The terminal must hold the field computer's screen: 40 x 25 for the Allegro editions, 24 "
       "x 16 for the Pro4000 ones, more for the graphic screen with --zoom above 1; one row more "
       "shows the status line.");
}

struct Launch {
  pc::LaunchOptions opt;
  bool given[4] = {false, false, false, false};  // named on the command line
  std::string trace;
  std::string dir;  // the settings and data files' folder; empty: the current one
};

void onTerminate(int) {
  pc::requestHalt();
  pc::RealtimeBackend::wakeFromSignal();
}

bool parse(int argc, char** argv, Launch& launch, bool& done, int& code) {
  pc::LaunchOptions& opt = launch.opt;
  opt.com[0] = "/dev/ttyS0";
  opt.com[1] = "/dev/ttyS1";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      usage(stdout);
      done = true;
      return true;
    }
    if (a == "--version") {
      std::printf("%s %s\n", editionName, editionVersion());
      done = true;
      return true;
    }
    if (a == "--headless") {
      opt.headless = true;
      continue;
    }
    if (a.rfind("--zoom=", 0) == 0) {
      opt.zoom = std::atoi(a.c_str() + 7);
      if (opt.zoom < 1 || opt.zoom > 4) {
        std::fprintf(stderr, "%s: --zoom takes 1 to 4\n", editionName);
        code = 2;
        return false;
      }
      continue;
    }
    if (a.rfind("--terminal-baud=", 0) == 0) {
      char* end = nullptr;
      const long baud = std::strtol(a.c_str() + 16, &end, 10);
      if (end == a.c_str() + 16 || *end || baud < 50 || baud > 100000000) {
        std::fprintf(stderr, "%s: --terminal-baud takes a speed in baud, 50 to 100000000\n",
                     editionName);
        code = 2;
        return false;
      }
      opt.lineBaud = baud;
      continue;
    }
    auto missing = [&](const std::string& what) {
      std::fprintf(stderr, "%s: %s needs %s (see --help)\n", editionName, a.c_str(), what.c_str());
      code = 2;
      return false;
    };
    if (a.size() >= 6 && a.rfind("--com", 0) == 0 && a[5] >= '1' && a[5] <= '4' &&
        (a.size() == 6 || a[6] == '=')) {
      if (a.size() <= 7)
        return missing(
            "what the port is connected to after the '=': a device path, pty, "
            "pty:LINK or sim:...");
      opt.com[a[5] - '1'] = a.substr(7);
      launch.given[a[5] - '1'] = true;
      continue;
    }
    if (a == "--trace" || a.rfind("--trace=", 0) == 0) {
      if (a.size() <= 8) return missing("a file name after the '='");
      launch.trace = a.substr(8);
      continue;
    }
    if (a == "--dir" || a.rfind("--dir=", 0) == 0) {
      if (a == "--dir" && i + 1 < argc)
        launch.dir = argv[++i];
      else if (a.size() > 6)
        launch.dir = a.substr(6);
      if (launch.dir.empty()) return missing("a folder");
      continue;
    }
    std::fprintf(stderr, "%s: unknown option '%s' (try --help)\n", editionName, a.c_str());
    code = 2;
    return false;
  }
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
  bool done = false;
  int code = 0;
  if (!parse(argc, argv, launch, done, code)) return code;
  if (done) return 0;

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
