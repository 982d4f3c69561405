/*
 * Describes two command lines as option tables: that of an edition's launcher, and that of the
 * command that takes an edition's name and passes on to the launcher's table. Each table is built
 * on first use and then shared by reference. configure() stacks the option values in layers, the
 * defaults lowest, then the configuration file, then the command line, and
 * writeConfigurationHelp() prints what came of it.
 */
#include "platform/front/launch_options.h"

#include <cstdlib>

#include "cmdline/help.h"
#include "cmdline/parse.h"

#ifndef FIELDLOGGER_EDITIONS
// One string of edition names in the form splitWords() takes. The fallback lets the code compile
// where the build defines no list.
#define FIELDLOGGER_EDITIONS ""
#endif

namespace pc {

namespace {

// The serial ports a user would cable to, for the completion of --com1=
// .. --com4=: the adapters' names that stay whichever socket they are in
// (/dev/serial/by-id), and the ports the edition lists with
// --list-ports=plain (else the USB and Bluetooth devices and the UARTs of
// a Raspberry Pi: never the virtual consoles, nor /dev/ttyS*, which exist
// whether a port is there or not); and files for a path outside /dev (a
// pseudo-terminal's link, sim:gps's capture, sim:replay's trace).
const char kPortsCompleter[] = R"(_fieldlogger_ports() {
  local cmd=("${words[0]}") i p
  if [[ ${words[0]##*/} == fieldlogger ]]; then
    for ((i = 1; i < cword; i++)); do
      case ${words[i]} in
        --config) ((i++)); [[ ${words[i]} == = ]] && ((i++)) ;;
        -*) ;;
        *) cmd+=("${words[i]}"); break ;;
      esac
    done
  fi
  local -a ports=() listed=()
  while read -r p _; do
    [[ $p == /dev/* ]] && listed+=("$p")
  done < <("${cmd[@]}" --list-ports=plain 2>/dev/null)
  if ((${#listed[@]} == 0)); then
    listed=(/dev/ttyUSB* /dev/ttyACM* /dev/rfcomm* /dev/ttyAMA* /dev/serial[0-9])
  fi
  for p in /dev/serial/by-id/* "${listed[@]}"; do
    [[ -e $p ]] && ports+=("$p")
  done
  _fieldlogger_offer "${ports[@]}"
  # A path elsewhere: a pseudo-terminal's link, a capture or a trace to play.
  if [[ $cur == */* && $cur != /dev/* ]] || [[ $cur == sim:*:*/* ]]; then
    local prefix=""
    [[ $cur == sim:* ]] && prefix=${cur%:*}: && cur=${cur##*:}
    _filedir
    [[ $prefix ]] && COMPREPLY=("${COMPREPLY[@]/#/$prefix}") && cur=$prefix$cur
  fi
}
)";

// n counts from 0: n = 2 gives the id kCom1 + 2 and the name com3. The ids of the four ports must
// therefore be consecutive, and an n outside 0..3 would read beyond the names. Only the first two
// ports have a default; for n = 2 and 3 it is null.
cmdline::Option com(int n) {
  static const char* const names[] = {"com1", "com2", "com3", "com4"};
  cmdline::Option o{
      .id = kCom1 + n,
      .name = names[n],
      .kind = cmdline::Kind::Text,
      .metavar = "ENDPOINT",
      .words = "pty|pty:|gpsd|gpsd:|sim:meter|sim:gps|sim:replay:",
      .completer = "_fieldlogger_ports",
      .help =
          "what a serial port is connected to (ENDPOINT below); defaults: COM1 /dev/ttyS0, "
          "COM2 /dev/ttyS1",
      .manual = "ENDPOINTS below says what a port may be connected to.",
      .syntax = "--com1=ENDPOINT .. --com4=ENDPOINT",
      .withPrevious = n > 0,
      .defaultValue = n == 0   ? "/dev/ttyS0"
                      : n == 1 ? "/dev/ttyS1"
                               : nullptr,
  };
  return o;
}

// Both tables take the option from here, so the two programs describe it alike. It asks for a
// listing and an exit, not for a lasting setting, hence inFile is off.
cmdline::Option listPorts() {
  return {
      .id = kListPorts,
      .name = "list-ports",
      .kind = cmdline::Kind::Maybe,
      .metavar = "plain",
      .words = "plain",
      .help =
          "list the serial ports to cable to (USB adapters by name, built-in, Bluetooth) and "
          "who holds each busy one, then exit; --list-ports=plain: their paths only, one a "
          "line",
      .manual =
          "The USB adapters come with their names and /dev/serial/by-id links, the "
          "built-in UARTs only where a port is behind them, Bluetooth's /dev/rfcomm "
          "devices too.",
      .inFile = false,
  };
}

// Besides the command line, configure() uses this table for the defaults and for reading the
// configuration file, so an option added here has to make sense in a file too or turn inFile off.
cmdline::Program makeLauncher() {
  using cmdline::Kind;
  cmdline::Program p{.name = "fieldlogger_edition", .helpColumn = 18};
  // The ports are added in order and side by side because each one after COM1 is marked
  // withPrevious.
  for (int n = 0; n < 4; ++n) p.options.push_back(com(n));
  p.options.push_back({
      .id = kDir,
      .name = "dir",
      .kind = Kind::Text,
      .metavar = "DIR",
      .complete = cmdline::Complete::Directories,
      .help = "the folder of the settings, data files and screenshots, made when missing (its "
              "parent must exist); default: the current folder",
      .defaultValue = ".",
  });
  p.options.push_back({
      .id = kTrace,
      .name = "trace",
      .kind = Kind::Text,
      .metavar = "FILE",
      .complete = cmdline::Complete::Files,
      .help = "record every byte each port receives and sends, the keys, and what the session "
              "found on disk, in FILE, and what it left in FILE.expect",
  });
  // A flag: no kind is named, so the one Option starts with applies. Its default is written as a
  // file would write it, yes or no.
  p.options.push_back({
      .id = kHeadless,
      .name = "headless",
      .help = "no screen; keys are read from standard input, and the program ends as its Exit "
              "does when that input ends; port states are said on standard error",
      .defaultValue = "no",
  });
  // The range stands in min, max, words and the help, which must change together. The help's dot
  // sizes follow from a braille character having 2 x 4 dots: at zoom 3 an 8 x 8 cell becomes 2 x 2
  // terminal cells of 4 x 4 pixels, so a dot covers 2 x 1 pixels.
  p.options.push_back({
      .id = kZoom,
      .name = "zoom",
      .kind = Kind::Integer,
      .metavar = "N",
      .min = 1,
      .max = 4,
      .words = "1|2|3|4",
      .help = "how finely the graphic screen is drawn (1..4, default 1): each 8 x 8 cell becomes "
              "1 x 1, 2 x 1, 2 x 2 or 4 x 2 terminal cells, curves braille dots of 4 x 2, 2 x 2, "
              "2 x 1 or 1 x 1 pixels (zoom 4: every pixel)",
      .defaultValue = "1",
  });
  // There is no defaultValue on purpose of the fallback: a 9600 set here would look like a chosen
  // speed and hide the terminal's own.
  p.options.push_back({
      .id = kTerminalBaud,
      .name = "terminal-baud",
      .kind = Kind::Integer,
      .metavar = "BAUD",
      .min = 50,
      .max = 100000000,
      .words = "1200|2400|4800|9600|19200|38400|57600|115200",
      .help = "the speed of the terminal's line, which the screen's paints are paced for (a "
              "serial console, a modem, a slow remote link): a key's answer goes at once, and "
              "what the screen shows by itself never queues more than half a second on the line "
              "(default: the terminal's own speed where it is a serial line, else 9600)",
  });
  // Kept out of the file because configure() takes the path from the command line alone, before
  // any file is read.
  p.options.push_back({
      .id = kConfig,
      .name = "config",
      .kind = Kind::Text,
      .metavar = "FILE",
      .complete = cmdline::Complete::Files,
      .help = "read the options from FILE instead of the usual configuration file; the command "
              "line wins over the file",
      .manual = "CONFIGURATION below says where the usual one is and what a file holds.",
      .inFile = false,
  });
  p.options.push_back(listPorts());
  p.options.push_back({
      .id = kHelp,
      .name = "help",
      .letter = 'h',
      .help = "show the options, and those in force with where each came from, and exit",
      .inFile = false,
  });
  p.options.push_back({
      .id = kVersion,
      .name = "version",
      .help = "show the version and exit",
      .inFile = false,
  });
  p.operands = cmdline::Complete::Nothing;
  // com() refers to the completion function by its name in a string, so renaming it means changing
  // both the script and com().
  p.bashFunctions = kPortsCompleter;
  return p;
}

cmdline::Program makeCommand() {
  using cmdline::Kind;
  cmdline::Program p{.name = "fieldlogger", .helpColumn = 18};
  p.options.push_back({
      .id = kList,
      .name = "list",
      .letter = 'l',
      .help = "show the editions, and the options in force for them with where each came "
              "from, and exit",
      .inFile = false,
  });
  p.options.push_back({
      .id = kConfig,
      .name = "config",
      .kind = Kind::Text,
      .metavar = "FILE",
      .complete = cmdline::Complete::Files,
      .help = "the configuration file, for --list and for the edition",
      .inFile = false,
  });
  p.options.push_back(listPorts());
  p.options.push_back({
      .id = kHelp,
      .name = "help",
      .letter = 'h',
      .help = "show this text and exit",
      .inFile = false,
  });
  p.options.push_back({
      .id = kVersion,
      .name = "version",
      .letter = 'V',
      .help = "show the version and exit",
      .inFile = false,
  });
  p.operands = cmdline::Complete::Nothing;
  p.operandWords = FIELDLOGGER_EDITIONS;
  // What follows the edition's name belongs to the edition: --config before the name is read by
  // this table, --zoom after it by the launcher's.
  p.optionsEndAtOperand = true;
  // The pointer stays valid because launcherProgram() returns a static object. That object is
  // complete before commandProgram()'s own static is, so it is also destroyed after it.
  p.then = &launcherProgram();
  p.thenCommands = FIELDLOGGER_EDITIONS;
  return p;
}

}  // namespace

const cmdline::Program& launcherProgram() {
  static const cmdline::Program p = makeLauncher();
  return p;
}

const cmdline::Program& commandProgram() {
  static const cmdline::Program p = makeCommand();
  return p;
}

std::vector<std::string> editionNames() {
  return cmdline::splitWords(FIELDLOGGER_EDITIONS);
}

// With "/x" and any home the result is "/x/fieldlogger/config"; with "x" and the home "/h" it is
// "/h/.config/fieldlogger/config". An empty result means there is no usual place, and configure()
// then reads no file.
std::string defaultConfigPath(const char* xdgConfigHome, const char* home) {
  // A relative XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
  if (xdgConfigHome && xdgConfigHome[0] == '/')
    return std::string(xdgConfigHome) + "/fieldlogger/config";
  if (home && *home) return std::string(home) + "/.config/fieldlogger/config";
  return "";
}

// Returns a Configuration even when the file could not be used: the values then hold the defaults
// and the command line only, and c.error says what went wrong, so a caller has to look at it.
Configuration configure(const cmdline::Values& commandLine, const std::string& edition) {
  Configuration c;
  const char* home = std::getenv("HOME");
  const bool named = commandLine.has(kConfig);
  c.path =
      named ? commandLine.text(kConfig) : defaultConfigPath(std::getenv("XDG_CONFIG_HOME"), home);
  c.values = cmdline::defaults(launcherProgram());
  if (!c.path.empty()) {
    cmdline::Values file;
    const cmdline::ConfigSections sections{edition, editionNames()};
    switch (cmdline::readConfigFile(launcherProgram(), c.path, sections, home ? home : "", &file,
                                    &c.error)) {
      case cmdline::FileRead::Read:
        c.found = true;
        c.values.overlay(file);
        break;
      case cmdline::FileRead::Missing:
        // Only a file the operator named has to exist; without the usual one the defaults simply
        // stay in force.
        if (named) c.error = c.path + ": No such file or directory";
        break;
      case cmdline::FileRead::Failed:
        // The file is there but could not be used. Whatever had been read into the local values by
        // then is not overlaid, so no half of a file takes effect.
        c.found = true;
        break;
    }
  }
  // Comes last because a later overlay wins: zoom = 2 in the file and --zoom=3 on the command line
  // give 3.
  c.values.overlay(commandLine);
  return c;
}

// An empty edition means the help of the command itself, where no edition is chosen yet; the
// wording changes to suit.
void writeConfigurationHelp(std::FILE* out, const Configuration& c, const std::string& edition) {
  cmdline::writeFolded(
      out, 0, 0,
      "A configuration file (--config FILE, else $XDG_CONFIG_HOME/fieldlogger/config or "
      "~/.config/fieldlogger/config) holds any of the long options " +
          std::string(edition.empty() ? "of an edition (fieldlogger EDITION --help lists them)"
                                      : "above") +
          " but --config, --help and --version as \"name = value\" lines (a flag: \"name\" or "
          "\"name = yes|no\"), # comments "
          "and blank lines; the lines after a section [" +
          (edition.empty() ? std::string("EDITION") : edition) +
          "] are for that edition only. The command line wins over the file.");
  // The error is tested before found, so a named file that does not exist shows as "(not read)",
  // and "(not there)" is left for a missing usual one.
  if (c.path.empty())
    std::fprintf(out, "Configuration file: none (neither XDG_CONFIG_HOME nor HOME is set)\n");
  else
    std::fprintf(out, "Configuration file: %s%s\n", c.path.c_str(),
                 !c.error.empty() ? " (not read)"
                 : c.found        ? ""
                                  : " (not there)");
  // After an error the values lack the file's lines, so they are not listed as the options in
  // force.
  if (!c.error.empty()) return;
  std::fprintf(out, "Options in force%s:\n", edition.empty() ? " for every edition" : "");
  cmdline::writeInForce(out, launcherProgram(), c.values);
}

}  // namespace pc
