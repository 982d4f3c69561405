// A program's options, described once. The parser of its command line and
// of its configuration file, its --help, the OPTIONS section of its manual
// page and its bash completion are all made from this description, so that
// adding an option is adding its entry here (and using its value).
#pragma once
#include <string>
#include <vector>

namespace cmdline {

// What an option's value is, as the parser checks it.
enum class Kind {
  Flag,     // no value
  Maybe,    // a flag that may be given one of its words after '=' ("--list-ports=plain")
  Text,     // any value but an empty one
  Choice,   // one of the entry's words, as written
  Integer,  // a whole number from min to max
  Decimal,  // digits with an optional decimal point, from min to max
};

// What the completion offers for a value (or an operand), besides the
// entry's words and its completer.
enum class Complete { Nothing, Files, Directories };

struct Option {
  int id = 0;                  // the program's own name for it
  const char* name = nullptr;  // the long name, without "--"
  char letter = 0;             // the short name, or 0
  Kind kind = Kind::Flag;
  const char* metavar = "";  // the value's name in the help ("DIR")
  double min = 0, max = 0;   // Integer, Decimal
  bool aboveMin = false;     // min itself is refused (a length, say)
  // '|'-separated: the values a Choice takes, or those the completion
  // offers for any other kind (which takes others as well).
  const char* words = "";
  const char* accepts = "";  // what a refused value is told it takes, where not the usual
  Complete complete = Complete::Nothing;
  const char* pattern = "";    // Complete::Files: the names offered (bash-completion's _filedir)
  const char* completer = "";  // a bash function of Program::bashFunctions adding to COMPREPLY
  const char* help = "";       // one paragraph for --help and the manual page
  const char* manual = "";     // what the manual page says beyond the help
  const char* syntax = "";     // the entry's syntax in the help where not the usual one
  bool withPrevious = false;   // described by the entry before it (--com2 by --com1's)
  const char* defaultValue = nullptr;  // what the program takes when it is not given
  bool inFile = true;                  // a configuration file may set it
};

struct Program {
  const char* name = "";
  std::vector<Option> options = {};
  int helpColumn = 24;  // where the help's descriptions begin
  // The operands, for the completion: what they are, the pattern of the
  // files (bash-completion's _filedir), words and a completer as above.
  Complete operands = Complete::Files;
  const char* operandPattern = "";
  const char* operandWords = "";
  const char* operandCompleter = "";
  // The first operand ends the options: what follows belongs to the
  // program it names (the logger command and its editions), and is
  // completed as `then`'s, as are the commands in `thenCommands`.
  bool optionsEndAtOperand = false;
  const Program* then = nullptr;
  const char* thenCommands = "";   // '|'-separated
  const char* bashFunctions = "";  // shell functions the completers name

  const Option* find(int id) const;
};

// The words of a '|'-separated list.
std::vector<std::string> splitWords(const char* words);

}  // namespace cmdline
