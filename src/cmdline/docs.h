// What the build makes of a program's description besides its --help: the
// OPTIONS section of its manual page (troff) and its bash completion (for
// bash-completion's helpers). Each program's generator is its description
// linked with docsMain (see the build's option_docs()).
#pragma once
#include <ostream>
#include <string>

#include "cmdline/option_table.h"

namespace cmdline {

// One ".TP" paragraph an option, in the table's order; with a `then`
// program, its options come first and the program's own follow.
void writeManualOptions(std::ostream& out, const Program& program);

// A whole completion file: a function for the program (and for `then`,
// registered for its commands too).
void writeBashCompletion(std::ostream& out, const Program& program);

// The generator's command line:
//   man TEMPLATE OUT VERSION DATE   the page with "@OPTIONS@" (a line of its
//                                   own), "@VERSION@" and "@DATE@" replaced
//   bash OUT                        the completion file
//   names                           every option's long name, one a line
//                                   (but those described with another)
int docsMain(const Program& program, int argc, char** argv);

}  // namespace cmdline
