/*
 * Generates a program's documentation from its option table: the options part of a manual page, a
 * bash completion script, or a plain list of option names. docsMain picks one by its first
 * argument. The manual path runs from writeManualOptions through manualEntry to troffText, which
 * marks up and wraps the words; the completion path runs from writeBashCompletion through
 * bashFunction to offerLines. A program may hand over to another through its then pointer, and
 * both paths cover that second program as well. Pages and scripts are built in memory and written
 * by writeFile at the end.
 */
#include "cmdline/docs.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cmdline/help.h"

namespace cmdline {

namespace {

bool wordChar(char c) {
  // isalnum is undefined for negative values, so the cast is needed for bytes above 127 where char
  // is signed.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool namesOption(const Program& p, const std::string& token) {
  for (const Option& o : p.options) {
    if (token == std::string("--") + o.name) return true;
    if (o.letter && token == std::string("-") + o.letter) return true;
  }
  // Options of the program handed over to count as well; the recursion ends where then is null.
  return p.then && namesOption(*p.then, token);
}

std::string escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    // troff would read a bare backslash as the start of an escape and may set a bare hyphen as a
    // typographic one, which does not paste as an option. "--port" becomes "\-\-port".
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  return out;
}

// A word of text in troff: the program's options in bold, the entry's
// value name in italics, hyphens as hyphens.
std::string troffWord(const Program& p, const std::string& metavar, const std::string& w) {
  std::string out;
  for (size_t i = 0; i < w.size();) {
    // A hyphen after a word character, as in "re-open", does not begin an option. In "--port=N"
    // the token stops at "=", giving "--port"; a token the table does not know falls through and
    // is copied character by character.
    if (w[i] == '-' && (i == 0 || !wordChar(w[i - 1]))) {
      size_t end = i;
      while (end < w.size() && (w[end] == '-' || wordChar(w[end]))) ++end;
      const std::string token = w.substr(i, end - i);
      if (namesOption(p, token)) {
        out += "\\fB" + escaped(token) + "\\fR";
        i = end;
        continue;
      }
    }
    // The value name must stand as a whole word: with "N" the word "N," is marked, while "NMEA" is
    // not.
    if (!metavar.empty() && w.compare(i, metavar.size(), metavar) == 0 &&
        (i == 0 || !wordChar(w[i - 1])) &&
        (i + metavar.size() == w.size() || !wordChar(w[i + metavar.size()]))) {
      out += "\\fI" + escaped(metavar) + "\\fR";
      i += metavar.size();
      continue;
    }
    out += escaped(std::string(1, w[i]));
    ++i;
  }
  return out;
}

// Text as troff lines within 78 columns, none of them taken for a request.
void troffText(std::ostream& out, const Program& p, const std::string& metavar,
               const std::string& text) {
  std::istringstream words(text);
  std::string line;
  auto flush = [&] {
    if (line.empty()) return;
    // The zero-width "\&" keeps a line that begins with a dot or an apostrophe from being run as a
    // troff request.
    if (line[0] == '.' || line[0] == '\'') line = "\\&" + line;
    out << line << "\n";
    line.clear();
  };
  for (std::string w; words >> w;) {
    const std::string t = troffWord(p, metavar, w);
    // The width counts markup too: "--port" in bold takes 14 characters here though 6 are printed.
    // A word longer than the limit gets a line to itself.
    if (!line.empty() && line.size() + 1 + t.size() > 78) flush();
    line += (line.empty() ? "" : " ") + t;
  }
  flush();
}

// The help as a sentence, capitalised unless it begins with one of the
// option's values ("csv (the default), ...").
std::string sentence(const Option& o) {
  std::string s = o.help;
  // The first word ends at a blank or at one of the marks listed, so "csv (the default)" yields
  // "csv". If that is among the option's values it keeps its lower case, since it must be typed
  // that way.
  const std::string first = s.substr(0, s.find_first_of(" ,;("));
  bool value = false;
  for (const std::string& w : splitWords(o.words)) value = value || w == first;
  if (!s.empty() && !value)
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  if (!s.empty() && s.back() != '.') s += '.';
  return s;
}

// names is the program whose options are set in bold, which may differ from the one that owns o.
void manualEntry(std::ostream& out, const Program& names, const Option& o) {
  std::string syntax = optionSyntax(o);
  syntax = syntax.substr(syntax.find_first_not_of(' '));
  out << ".TP\n";
  troffText(out, names, o.metavar, syntax);
  troffText(out, names, o.metavar, sentence(o) + (*o.manual ? std::string(" ") + o.manual : ""));
}

std::string quoted(const std::string& w) {
  std::string out = "'";
  // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added and
  // the quoting reopened: don't becomes 'don'\''t'.
  for (char c : w) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string functionName(const Program& p) {
  std::string n = "_";
  // Characters that do not suit a function name become underscores: "field-logger" gives
  // "_field_logger".
  for (const char* c = p.name; *c; ++c) n += wordChar(*c) ? *c : '_';
  return n;
}

// The lines that offer a value's (or an operand's) words and the rest.
void offerLines(std::ostream& out, const std::string& indent, const char* words, Complete complete,
                const char* pattern, const char* completer) {
  const std::vector<std::string> list = splitWords(words);
  if (!list.empty()) {
    out << indent << "_fieldlogger_offer";
    for (const std::string& w : list) out << " " << quoted(w);
    out << "\n";
  }
  if (complete == Complete::Files)
    out << indent << "_filedir" << (*pattern ? " " + quoted(pattern) : "") << "\n";
  if (complete == Complete::Directories) out << indent << "_filedir -d\n";
  if (*completer) out << indent << completer << "\n";
  // Readline splits words at colons, so the part of each candidate up to the last colon typed has
  // to be trimmed. A single candidate that ends in a colon gets no blank after it, so that typing
  // can go on.
  out << indent << "__ltrim_colon_completions \"$cur\"\n"
      << indent << "[[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *: ]] && compopt -o nospace\n";
}

void bashFunction(std::ostream& out, const Program& p) {
  out << functionName(p) << "() {\n"
      << "  local cur prev words cword split\n"
      << "  _init_completion -s -n : || return\n";
  if (p.optionsEndAtOperand && p.then) {
    // Past the first operand the words are the other program's.
    std::string takes = " ";
    // Lists the options whose value may be the next word. Kind::Maybe is left out because its
    // value comes only after "=". The blanks around each name make the shell's match cover whole
    // names.
    for (const Option& o : p.options)
      if (o.kind != Kind::Flag && o.kind != Kind::Maybe) {
        takes += std::string("--") + o.name + " ";
        if (o.letter) takes += std::string("-") + o.letter + " ";
      }
    // Looks for the first operand. For "--port 5" the inner i++ moves to the value and the loop's
    // own step goes past it; a "=" standing as a separate word is skipped too. "--port=5" as one
    // word is not in the list and counts alone.
    out << "  local i\n"
        << "  for ((i = 1; i < cword; i++)); do\n"
        << "    case ${words[i]} in\n"
        << "      -*)\n"
        << "        if [[ " << quoted(takes) << " == *\" ${words[i]} \"* ]]; then\n"
        << "          [[ ${words[i + 1]-} == = ]] && ((i++))\n"
        << "          ((i++))\n"
        << "        fi\n"
        << "        ;;\n"
        << "      *)\n"
        << "        " << functionName(*p.then) << "\n"
        << "        return\n"
        << "        ;;\n"
        << "    esac\n"
        << "  done\n";
  }
  // Options whose values are completed alike share a branch.
  std::vector<std::pair<std::string, std::string>> branches;  // patterns, body
  for (const Option& o : p.options) {
    if (o.kind == Kind::Flag) continue;
    std::ostringstream body;
    // A value of its own only after '=': "--list-ports plain" is an operand.
    const bool maybe = o.kind == Kind::Maybe;
    // Without "=" the branch does not return, so the word goes on to be completed as an option or
    // operand.
    if (maybe) body << "      if $split; then\n";
    offerLines(body, maybe ? "        " : "      ", o.words, o.complete, o.pattern, o.completer);
    body << (maybe ? "        return\n      fi\n      ;;\n" : "      return\n      ;;\n");
    const std::string pattern =
        (o.letter ? std::string("-") + o.letter + " | " : "") + "--" + o.name;
    bool joined = false;
    for (auto& b : branches)
      if (b.second == body.str()) {
        b.first += " | " + pattern;
        joined = true;
      }
    if (!joined) branches.emplace_back(pattern, body.str());
  }
  out << "  case $prev in\n";
  for (const auto& b : branches) out << "    " << b.first << ")\n" << b.second;
  // Reached with a split "--name=value" only when no branch returned, and then nothing is offered.
  out << "  esac\n"
      << "  $split && return\n"
      << "  if [[ $cur == -* ]]; then\n"
      << "    _fieldlogger_offer";
  // A required value is announced by a trailing "=", and the nospace line below keeps the cursor
  // right behind it. Flags and optional values get none.
  for (const Option& o : p.options)
    out << " --" << o.name << (o.kind == Kind::Flag || o.kind == Kind::Maybe ? "" : "=");
  for (const Option& o : p.options)
    if (o.letter) out << " -" << o.letter;
  out << "\n"
      << "    [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace\n"
      << "    return\n"
      << "  fi\n";
  offerLines(out, "  ", p.operandWords, p.operands, p.operandPattern, p.operandCompleter);
  out << "}\n";
}

int usage() {
  std::cerr << "usage: GENERATOR man TEMPLATE OUT VERSION DATE | bash OUT | names\n";
  return 2;
}

bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Closing flushes the buffer, so the test after it also catches a write that fails only then, as
  // on a full disk.
  out.close();
  if (!out) std::cerr << path << ": cannot write\n";
  return static_cast<bool>(out);
}

std::string replaced(std::string s, const std::string& what, const std::string& with) {
  // The search resumes behind the inserted text, so a replacement that contains the mark is not
  // expanded again. what must not be empty, or the loop would not end.
  for (size_t at = 0; (at = s.find(what, at)) != std::string::npos; at += with.size())
    s.replace(at, what.size(), with);
  return s;
}

}  // namespace

void writeManualOptions(std::ostream& out, const Program& p) {
  std::vector<std::string> written;
  auto section = [&](const Program& from) {
    for (const Option& o : from.options) {
      bool seen = false;
      for (const std::string& w : written) seen = seen || w == o.name;
      // written is shared by both sections, so a name found in both programs is described once, by
      // the entry of the program handed over to, which comes first. Options marked withPrevious
      // get no entry.
      if (seen || o.withPrevious) continue;
      written.push_back(o.name);
      manualEntry(out, p, o);
    }
  };
  if (p.then) section(*p.then);
  section(p);
}

void writeBashCompletion(std::ostream& out, const Program& p) {
  out << "# bash completion for " << p.name << "            -*- shell-script -*-\n"
      << "# Made from the program's table of options when it was built.\n"
      << "\n"
      << "# Offers each of the words that begins with the word being completed,\n"
      << "# quoted for the shell (GDAL's \"ESRI Shapefile\").\n"
      << "_fieldlogger_offer() {\n"
      << "  local w q\n"
      << "  for w in \"$@\"; do\n"
      << "    printf -v q '%q' \"$w\"\n"
      << "    [[ $q == \"$cur\"* ]] && COMPREPLY+=(\"$q\")\n"
      << "  done\n"
      << "}\n";
  if (*p.bashFunctions) out << "\n" << p.bashFunctions;
  // This compares pointers, not text: helpers shared by both programs are written once when both
  // tables point at the same string.
  if (p.then && *p.then->bashFunctions && p.then->bashFunctions != p.bashFunctions)
    out << "\n" << p.then->bashFunctions;
  if (p.then) {
    out << "\n";
    bashFunction(out, *p.then);
  }
  out << "\n";
  bashFunction(out, p);
  out << "complete -F " << functionName(p) << " " << p.name << "\n";
  // Commands listed in thenCommands complete directly with the second program's function.
  if (p.then && *p.thenCommands) {
    out << "complete -F " << functionName(*p.then);
    for (const std::string& c : splitWords(p.thenCommands)) out << " " << c;
    out << "\n";
  }
}

int docsMain(const Program& p, int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "man") == 0) {
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
      std::cerr << argv[2] << ": cannot read\n";
      return 1;
    }
    std::ostringstream options, page;
    writeManualOptions(options, p);
    for (std::string line; std::getline(in, line);)
      page << (line == "@OPTIONS@" ? options.str() : line + "\n");
    std::string text = replaced(replaced(page.str(), "@VERSION@", argv[4]), "@DATE@", argv[5]);
    return writeFile(argv[3], text) ? 0 : 1;
  }
  if (argc == 2 && std::strcmp(argv[1], "names") == 0) {
    // Either program may supply names, and then is null when there is no second one.
    for (const Program* from : {p.then, &p}) {
      if (!from) continue;
      for (const Option& o : from->options)
        if (!o.withPrevious) std::cout << "--" << o.name << "\n";
    }
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "bash") == 0) {
    std::ostringstream out;
    writeBashCompletion(out, p);
    return writeFile(argv[2], out.str()) ? 0 : 1;
  }
  // Reached for an unknown mode or a wrong argument count; the exit status is 2 here, against 1
  // for a file that cannot be read or written.
  return usage();
}

}  // namespace cmdline
