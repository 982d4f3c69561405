/*
 * Describes the command line as one table and reads the arguments through it. makeProgram builds
 * the table, uploadProgram shares it, and both parseUploadOptions and writeUploadUsage work from
 * that same copy. Parsing copies the values into the caller's UploadOptions, whose initial
 * contents serve as defaults. File selections are only collected here, since checking them takes
 * the catalogue.
 */
#include "upload_options.h"

#include "cmdline/help.h"
#include "cmdline/parse.h"

namespace {

// Each id ties a row of the table to its lookup in parseUploadOptions, so a new option needs an
// id, a row and a lookup.
enum { kAll, kDir, kForce, kMaxSpeed, kWait, kQuiet, kHelp, kVersion };

// The serial ports a user would cable to, and the files of the current
// folder (a pseudo-terminal's link).
const char kDevicesCompleter[] = R"(_vxupload_devices() {
  local p
  local -a ports=()
  for p in /dev/serial/by-id/* /dev/ttyUSB* /dev/ttyACM* /dev/rfcomm* /dev/ttyAMA* /dev/serial[0-9]; do
    [[ -e $p ]] && ports+=("$p")
  done
  _fieldlogger_offer "${ports[@]}"
}
)";

// The help texts repeat the defaults 115200 and 120 set in UploadOptions, and the speeds stand
// both in words and in the help; change them together.
cmdline::Program makeProgram() {
  using cmdline::Kind;
  cmdline::Program p{.name = "vxupload", .helpColumn = 25};
  p.options = {
      {.id = kAll, .name = "all", .letter = 'a', .help = "fetch every file of the catalogue"},
      {.id = kDir,
       .name = "dir",
       .letter = 'd',
       .kind = Kind::Text,
       .metavar = "DIR",
       .complete = cmdline::Complete::Directories,
       .help = "where the files go (default: the current directory; made when it is missing)",
       .manual = "It is made, with its parents, when it is missing, and it must be writable; "
                 "both are checked before the logger is called."},
      {.id = kForce,
       .name = "force",
       .letter = 'f',
       .help = "replace files that exist",
       .manual = "Without it they are kept and reported."},
      {.id = kMaxSpeed,
       .name = "max-speed",
       .letter = 's',
       .kind = Kind::Choice,
       .metavar = "BAUD",
       .words = "115200|57600|38400|19200|9600",
       .help = "fastest line speed to agree: 115200 (default), 57600, 38400, 19200 or 9600"},
      {.id = kWait,
       .name = "wait",
       .letter = 'w',
       .kind = Kind::Integer,
       .metavar = "SECONDS",
       .min = 1,
       .max = 86400,
       .help = "how long to call the logger (default 120)"},
      {.id = kQuiet,
       .name = "quiet",
       .letter = 'q',
       .help = "no progress and no notes, only errors"},
      {.id = kHelp, .name = "help", .letter = 'h', .help = "show this text and exit"},
      {.id = kVersion, .name = "version", .letter = 'V', .help = "show the version and exit"},
  };
  p.operands = cmdline::Complete::Files;
  // Must match the name of the shell function defined in kDevicesCompleter.
  p.operandCompleter = "_vxupload_devices";
  p.bashFunctions = kDevicesCompleter;
  return p;
}

}  // namespace

const cmdline::Program& uploadProgram() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const cmdline::Program p = makeProgram();
  return p;
}

UploadParsed parseUploadOptions(int argc, const char* const* argv, UploadOptions* o,
                                std::string* error) {
  cmdline::Values v;
  if (!cmdline::parseArguments(uploadProgram(), argc, argv, &v, error)) return UploadParsed::Bad;
  // Help and version are answered before the operands are checked, so they work without a device;
  // help wins if both are given.
  if (v.flag(kHelp)) return UploadParsed::Help;
  if (v.flag(kVersion)) return UploadParsed::Version;
  o->all = v.flag(kAll);
  o->force = v.flag(kForce);
  o->quiet = v.flag(kQuiet);
  // The value already in o is passed as the fallback, here and for the two numbers below.
  o->dir = v.text(kDir, o->dir);
  o->maxSpeed = static_cast<int>(v.integer(kMaxSpeed, o->maxSpeed));
  o->waitSeconds = static_cast<int>(v.integer(kWait, o->waitSeconds));
  // This check also protects operands[0] and begin() + 1 below, which need at least one operand.
  if (v.operands.empty()) {
    *error = "which device? (a serial port or pseudo-terminal)";
    return UploadParsed::Bad;
  }
  o->device = v.operands[0];
  // "/dev/ttyUSB0 3 5-7" gives that device and the wanted words "3" and "5-7"; selectFiles
  // interprets them later.
  o->wanted.assign(v.operands.begin() + 1, v.operands.end());
  // By now o is already filled in, so after Bad its contents should not be relied on.
  if (o->all && !o->wanted.empty()) {
    *error = "--all or files by name or number, not both";
    return UploadParsed::Bad;
  }
  return UploadParsed::Run;
}

// Only the option list comes from the table. The synopsis and the exit statuses are written by
// hand, and the statuses must be kept in step with the Exit enum in vxupload.cpp.
void writeUploadUsage(std::FILE* out) {
  std::fprintf(out,
               "Usage: vxupload [OPTION]... DEVICE\n"
               "       vxupload [OPTION]... DEVICE N|N-M|NAME...\n"
               "       vxupload [OPTION]... --all DEVICE\n"
               "Fetches data files from the field logger over a serial line: lists the\n"
               "logger's catalogue (and on a terminal asks which files to fetch), or fetches\n"
               "the files given by catalogue number, range or name, or every file.\n"
               "Start Upload Files on the logger, then vxupload (or the other way round).\n"
               "\n");
  cmdline::writeOptionHelp(out, uploadProgram());
  std::fprintf(out,
               "\n"
               "Exit status: 0 all fetched (or the catalogue listed), 1 device or directory\n"
               "unusable, 2 bad usage or a file not in the catalogue, 3 no answer from the\n"
               "logger, 4 a transfer failed or the logger sent bytes unasked, 5 a file exists\n"
               "(no --force), 6 an unsafe name in the catalogue, 130 interrupted.\n");
}
