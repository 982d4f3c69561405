// The launcher's options, the machine's configuration, in one table: an
// edition's command line and configuration file are read by it, and its
// --help, the logger command's manual page and the bash completion are
// made from it. The logger command (fieldlogger EDITION) has a table of its
// own, whose first operand hands the rest to the edition.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "cmdline/option_table.h"
#include "cmdline/values.h"

namespace pc {

enum LaunchOption {
  kCom1,  // .. kCom1 + 3
  kCom2,
  kCom3,
  kCom4,
  kDir,
  kTrace,
  kHeadless,
  kZoom,
  kTerminalBaud,
  kConfig,
  kListPorts,
  kHelp,
  kVersion,
  kList,  // the logger command's
};

const cmdline::Program& launcherProgram();  // an edition's
const cmdline::Program& commandProgram();   // the logger command's
std::vector<std::string> editionNames();    // every edition the build makes

// Where the configuration file is looked for without --config:
// $XDG_CONFIG_HOME/fieldlogger/config, else ~/.config/fieldlogger/config
// ("" without either variable).
std::string defaultConfigPath(const char* xdgConfigHome, const char* home);

struct Configuration {
  std::string path;        // the file read, or looked for
  bool found = false;      // it was there
  cmdline::Values values;  // the defaults, then the file's, then the command line's
  std::string error;       // the file could not be read, or has a line it does not know
};

// The options in force for an edition ("" for the lines common to all):
// the file named by --config among `commandLine` (which must exist), or the
// default one (which may be missing), under the command line.
Configuration configure(const cmdline::Values& commandLine, const std::string& edition);

// What --help says of the configuration: where it is read from, what it
// holds, and the options in force with where each came from.
void writeConfigurationHelp(std::FILE* out, const Configuration& c, const std::string& edition);

}  // namespace pc
