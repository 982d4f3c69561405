// A program's --help from its description: each option's syntax and what it
// does, folded within 79 columns; and the options in force, each with where
// it came from.
#pragma once
#include <cstdio>
#include <string>

#include "cmdline/option_table.h"
#include "cmdline/values.h"

namespace cmdline {

// Writes `text` folded at its blanks within `width` columns: the first line
// goes on from column `at` (after a blank when `at` is past `indent`: a
// line the caller began), the others start at column `indent`. Ends with a
// line end.
void writeFolded(std::FILE* out, int at, int indent, const std::string& text, int width = 79);

// "-d, --dir=DIR", "    --headless", or the entry's own syntax.
std::string optionSyntax(const Option& o);

// Every option with its help, as GNU programs list them.
void writeOptionHelp(std::FILE* out, const Program& program);
std::string optionHelpText(const Program& program);

// The options that a configuration file may set, as its lines would set
// them, each with where its value came from; those with no value and no
// default are left out.
void writeInForce(std::FILE* out, const Program& program, const Values& values);

}  // namespace cmdline
