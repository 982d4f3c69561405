// The launcher: reads the machine configuration, sets the machine up, runs
// the logger and takes the machine down again. The logger itself reads no
// arguments and no environment.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/front/frontend.h"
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

void usage(FILE* out) {
  std::fprintf(out,
               "Usage: %s [options]\n"
               "Field data logger for ground-conductivity meters, %s edition.\n\n"
               "  --com1=ENDPOINT .. --com4=ENDPOINT\n"
               "        what a serial port is connected to:\n"
               "          /dev/ttyUSB0, /dev/serial/by-id/...   a serial device\n"
               "          pty[:LINK]      a new pseudo-terminal for another program\n"
               "                          (its path is printed; LINK names a symlink to it)\n"
               "          sim:meter[:OPTION...]   the built-in simulated meter of this model;\n"
               "                          options: autowheel, dipole=V|H|both,\n"
               "                          component=cond|inph|both, sep=10|20|40|all,\n"
               "                          wheelinc=M, seed=N\n"
               "          sim:gps[:baud=N][:nofix][:FILE]   the built-in simulated GPS receiver,\n"
               "                          walking the survey line, or playing the capture FILE\n"
               "          sim:replay:FILE[:COMn]  a traced port played back at its own pace\n"
               "        defaults: COM1 /dev/ttyS0, COM2 /dev/ttyS1\n"
               "  --trace=FILE    record every byte of every port, and the keys, in FILE\n"
               "                  (and what the session left in FILE.expect)\n"
               "  --headless      no screen; keys are read from standard input\n"
               "  --zoom=N        how finely the graphic screen is drawn (1..4, default 1):\n"
               "                  each 8 x 8 cell becomes 1 x 1, 2 x 1, 2 x 2 or 4 x 2\n"
               "                  terminal cells, curves braille dots of 4 x 2, 2 x 2,\n"
               "                  2 x 1 or 1 x 1 pixels (zoom 4: every pixel)\n"
               "  --help          this text\n"
               "  --version       the program's version\n",
               editionName, editionName);
  std::fprintf(
      out,
      "\nKeys kept by the terminal for the machine: F6 trigger, F7 marker, F8 wheel tick,\n"
      "F9 automatic wheel on/off, F10 simulated GPS fix off/on,\n"
      "F12 screenshot (PNG in the working directory).\n");
}

struct Launch {
  pc::LaunchOptions opt;
  bool given[4] = {false, false, false, false};  // named on the command line
  std::string trace;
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
    if (a.size() > 7 && a.rfind("--com", 0) == 0 && a[5] >= '1' && a[5] <= '4' && a[6] == '=') {
      opt.com[a[5] - '1'] = a.substr(7);
      launch.given[a[5] - '1'] = true;
      continue;
    }
    if (a.rfind("--trace=", 0) == 0 && a.size() > 8) {
      launch.trace = a.substr(8);
      continue;
    }
    std::fprintf(stderr, "%s: unknown option '%s' (try --help)\n", editionName, a.c_str());
    code = 2;
    return false;
  }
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
  Launch launch;
  pc::LaunchOptions& opt = launch.opt;
  bool done = false;
  int code = 0;
  if (!parse(argc, argv, launch, done, code)) return code;
  if (done) return 0;

  char cwd[4096];
  pc::setWorkingDirectory(::getcwd(cwd, sizeof cwd) ? cwd : ".");
  registerSimulatedDevices();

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
  return 0;
}
