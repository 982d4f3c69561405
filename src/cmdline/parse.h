// Reading a program's options from its command line and from a
// configuration file, by its description (option_table.h).
//
// On the command line: "--name=VALUE" and "--name VALUE" alike, a long name
// cut short where no other begins the same, "-x VALUE", "-xVALUE" and
// flags run together ("-aq"); operands anywhere (or, where the program says
// so, the first one ends the options); "--" ends the options.
//
// A configuration file holds "name = value" lines of the long options that
// may be set there (a flag: "name", or "name = yes|no"); blank lines and
// comments from "#" (at a line's start or after a blank, outside double
// quotes) are skipped; a value may be double-quoted; "~/" at a value's start
// is the home folder. "[SECTION]" starts lines that apply only to the
// program's own section; the lines before the first apply to all.
#pragma once
#include <istream>
#include <string>
#include <vector>

#include "cmdline/option_table.h"
#include "cmdline/values.h"

namespace cmdline {

// Reads argv[1..] into *values (the command line's settings, and the
// operands). False with *error naming the option at fault: unknown or
// ambiguous, its value missing, given to a flag, or not what it takes.
bool parseArguments(const Program& program, int argc, const char* const* argv, Values* values,
                    std::string* error);

// Checks a value for an option (named as the message should name it,
// "--zoom" or "zoom"); false with *error saying what it takes.
bool checkValue(const Option& option, const std::string& shownName, const std::string& value,
                std::string* error);

struct ConfigSections {
  std::string own;                 // the section this program reads, besides the common lines
  std::vector<std::string> known;  // every section a file may have (case does not matter)
};

// Reads a configuration file's lines (named `path` in messages) into
// *values. False with *error "PATH:LINE: what is wrong" at the first line
// that is not a blank line, a comment, a known section or a setting of an
// option that may be set in a file, with a value it takes.
bool readConfig(const Program& program, std::istream& in, const std::string& path,
                const ConfigSections& sections, const std::string& home, Values* values,
                std::string* error);

enum class FileRead { Read, Missing, Failed };
// The same from a file: Missing when there is no such file, Failed (with
// *error) when it cannot be read or has a bad line.
FileRead readConfigFile(const Program& program, const std::string& path,
                        const ConfigSections& sections, const std::string& home, Values* values,
                        std::string* error);

// The defaults of the options that have one.
Values defaults(const Program& program);

}  // namespace cmdline
