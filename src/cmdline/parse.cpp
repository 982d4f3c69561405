#include "cmdline/parse.h"

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace cmdline {

namespace {

// A limit as a person writes it: 4, 0.5, 10000000.
std::string shownNumber(double v) {
  char buf[64];
  if (v == std::floor(v) && std::fabs(v) < 1e15)
    std::snprintf(buf, sizeof buf, "%.0f", v);
  else
    std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string listed(const std::vector<std::string>& words, const char* last) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += i + 1 == words.size() ? last : ", ";
    out += words[i];
  }
  return out;
}

// Digits (after a minus where the option takes one below zero), and for a
// decimal at most one point: no "+", exponent, blank, "inf" or hex.
bool numberShape(const Option& o, const std::string& v) {
  size_t i = 0;
  if (!v.empty() && v[0] == '-' && o.min < 0) i = 1;
  bool digit = false, point = false;
  for (; i < v.size(); ++i) {
    if (v[i] >= '0' && v[i] <= '9')
      digit = true;
    else if (v[i] == '.' && o.kind == Kind::Decimal && !point)
      point = true;
    else
      return false;
  }
  return digit;
}

std::string takesText(const Option& o) {
  if (*o.accepts) return o.accepts;
  switch (o.kind) {
    case Kind::Integer:
      return "a whole number from " + shownNumber(o.min) + " to " + shownNumber(o.max);
    case Kind::Decimal:
      return o.aboveMin ? "a number above " + shownNumber(o.min) + ", at most " + shownNumber(o.max)
                        : "a number from " + shownNumber(o.min) + " to " + shownNumber(o.max);
    case Kind::Choice:
    case Kind::Maybe:
      return listed(splitWords(o.words), " or ");
    default:
      return "a value";
  }
}

const Option* byLetter(const Program& p, char c) {
  for (const Option& o : p.options)
    if (o.letter == c) return &o;
  return nullptr;
}

// The option a long name names: the one of that name, or the only one it
// begins. nullptr with *error otherwise.
const Option* byName(const Program& p, const std::string& name, std::string* error) {
  std::vector<const Option*> begun;
  for (const Option& o : p.options) {
    if (name.empty()) break;
    if (name == o.name) return &o;
    if (std::strncmp(o.name, name.c_str(), name.size()) == 0) begun.push_back(&o);
  }
  if (begun.size() == 1) return begun[0];
  if (begun.empty()) {
    *error = "unknown option '--" + name + "'";
  } else {
    std::vector<std::string> names;
    for (const Option* o : begun) names.push_back(std::string("--") + o->name);
    *error = "option '--" + name + "' is ambiguous (" + listed(names, " or ") + ")";
  }
  return nullptr;
}

// Stores a command-line value once it is checked.
bool take(const Option& o, const std::string& value, Values* values, std::string* error) {
  const bool plainFlag = o.kind == Kind::Flag || (o.kind == Kind::Maybe && value.empty());
  if (!plainFlag && !checkValue(o, std::string("--") + o.name, value, error)) return false;
  Setting s;
  s.id = o.id;
  s.value = o.kind == Kind::Flag ? "yes" : value;
  s.origin = Origin::CommandLine;
  values->set(std::move(s));
  return true;
}

std::string trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The line without its comment: from a "#" at its start or after a blank,
// outside double quotes.
std::string withoutComment(const std::string& line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && quoted && i + 1 < line.size()) {
      ++i;
    } else if (line[i] == '"') {
      quoted = !quoted;
    } else if (line[i] == '#' && !quoted && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
      return line.substr(0, i);
    }
  }
  return line;
}

// A value in double quotes, with \" and \\ inside; false when a quote is
// left open or text follows the closing one.
bool unquote(const std::string& v, std::string* out) {
  if (v.empty() || v[0] != '"') {
    *out = v;
    return true;
  }
  out->clear();
  for (size_t i = 1; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size() && (v[i + 1] == '"' || v[i + 1] == '\\')) {
      *out += v[++i];
    } else if (v[i] == '"') {
      return i + 1 == v.size();
    } else {
      *out += v[i];
    }
  }
  return false;
}

bool flagWord(const std::string& v, std::string* out) {
  for (const char* yes : {"yes", "true", "on", "1"})
    if (strcasecmp(v.c_str(), yes) == 0) return *out = "yes", true;
  for (const char* no : {"no", "false", "off", "0"})
    if (strcasecmp(v.c_str(), no) == 0) return *out = "no", true;
  return false;
}

}  // namespace

bool checkValue(const Option& o, const std::string& shown, const std::string& value,
                std::string* error) {
  auto refuse = [&] {
    *error = shown + " takes " + takesText(o) + ", not '" + value + "'";
    return false;
  };
  if (value.empty() && o.kind != Kind::Choice && o.kind != Kind::Maybe) {
    *error = "option '" + shown + "' needs a value" +
             (*o.metavar ? std::string(" (") + o.metavar + ")" : "");
    return false;
  }
  switch (o.kind) {
    case Kind::Integer: {
      long long v = 0;
      if (!numberShape(o, value)) return refuse();
      const auto r = std::from_chars(value.data(), value.data() + value.size(), v);
      if (r.ec != std::errc() || v < o.min || v > o.max) return refuse();
      return true;
    }
    case Kind::Decimal: {
      double v = 0;
      if (!numberShape(o, value)) return refuse();
      const auto r = std::from_chars(value.data(), value.data() + value.size(), v);
      if (r.ec != std::errc() || !std::isfinite(v) || v < o.min || v > o.max ||
          (o.aboveMin && v == o.min))
        return refuse();
      return true;
    }
    case Kind::Choice:
    case Kind::Maybe:
      for (const std::string& w : splitWords(o.words))
        if (w == value) return true;
      return refuse();
    default:
      return true;
  }
}

bool parseArguments(const Program& p, int argc, const char* const* argv, Values* values,
                    std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--" || a == "-" || a.size() < 2 || a[0] != '-') {
      const bool rest = a == "--" || p.optionsEndAtOperand;
      if (a != "--") values->operands.push_back(a);
      if (rest)
        for (++i; i < argc; ++i) values->operands.push_back(argv[i]);
      continue;
    }
    if (a[1] == '-') {
      const size_t eq = a.find('=');
      const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      const Option* o = byName(p, name, error);
      if (!o) return false;
      if (o->kind == Kind::Flag || o->kind == Kind::Maybe) {
        if (eq != std::string::npos && o->kind == Kind::Flag) {
          *error = std::string("option '--") + o->name + "' takes no value";
          return false;
        }
        if (!take(*o, eq == std::string::npos ? "" : a.substr(eq + 1), values, error)) return false;
        continue;
      }
      if (eq == std::string::npos && i + 1 >= argc) {
        *error = std::string("option '--") + o->name + "' needs a value" +
                 (*o->metavar ? std::string(" (") + o->metavar + ")" : "");
        return false;
      }
      if (!take(*o, eq == std::string::npos ? argv[++i] : a.substr(eq + 1), values, error))
        return false;
      continue;
    }
    // Short options, flags run together, the last one perhaps with a value.
    for (size_t j = 1; j < a.size(); ++j) {
      const Option* o = byLetter(p, a[j]);
      if (!o) {
        *error = std::string("unknown option '-") + a[j] + "'";
        return false;
      }
      if (o->kind == Kind::Flag || o->kind == Kind::Maybe) {
        if (!take(*o, "", values, error)) return false;
        continue;
      }
      if (j + 1 == a.size() && i + 1 >= argc) {
        *error = std::string("option '-") + a[j] + "' needs a value" +
                 (*o->metavar ? std::string(" (") + o->metavar + ")" : "");
        return false;
      }
      if (!take(*o, j + 1 < a.size() ? a.substr(j + 1) : argv[++i], values, error)) return false;
      break;
    }
  }
  return true;
}

bool readConfig(const Program& p, std::istream& in, const std::string& path,
                const ConfigSections& sections, const std::string& home, Values* values,
                std::string* error) {
  std::string section;  // as written in the file
  bool applies = true;  // the common lines, or the program's own section
  int number = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++number;
    const std::string at = path + ":" + std::to_string(number) + ": ";
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::string line = trim(withoutComment(raw));
    if (line.empty()) continue;
    if (line[0] == '[') {
      const std::string name = trim(line.substr(1, line.find(']') - 1));
      bool known = false;
      for (const std::string& k : sections.known)
        known = known || strcasecmp(k.c_str(), name.c_str()) == 0;
      if (line.back() != ']' || !known) {
        *error = at + "unknown section '" + line + "'" +
                 (sections.known.empty() ? " (this program reads no sections)"
                                         : " (sections: " + listed(sections.known, " and ") + ")");
        return false;
      }
      section = name;
      applies = strcasecmp(name.c_str(), sections.own.c_str()) == 0;
      continue;
    }
    const size_t eq = line.find('=');
    std::string key = trim(line.substr(0, eq));
    if (key.rfind("--", 0) == 0) key = key.substr(2);
    const Option* o = nullptr;
    for (const Option& c : p.options)
      if (key == c.name) o = &c;
    if (!o) {
      *error = at + "unknown option '" + key + "'";
      return false;
    }
    if (!o->inFile) {
      *error = at + "'" + key + "' is for the command line only";
      return false;
    }
    std::string value;
    if (eq != std::string::npos && !unquote(trim(line.substr(eq + 1)), &value)) {
      *error = at + "a quote is not closed, or text follows it";
      return false;
    }
    if (o->kind == Kind::Flag) {
      if (eq == std::string::npos) value = "yes";
      if (!flagWord(value, &value)) {
        *error = at + key + " takes yes or no, not '" + value + "'";
        return false;
      }
    } else if (o->kind == Kind::Maybe && eq == std::string::npos) {
      value.clear();
    } else {
      if (eq == std::string::npos || value.empty()) {
        *error = at + key + " needs a value (" + key + " = " +
                 (*o->metavar ? o->metavar : "VALUE") + ")";
        return false;
      }
      if (!home.empty() && (value == "~" || value.rfind("~/", 0) == 0))
        value = home + value.substr(1);
      std::string why;
      if (!checkValue(*o, key, value, &why)) {
        *error = at + why;
        return false;
      }
    }
    if (!applies) continue;  // checked all the same: a typo there is found today
    Setting s;
    s.id = o->id;
    s.value = value;
    s.origin = Origin::File;
    s.file = path;
    s.line = number;
    s.section = section;
    values->set(std::move(s));
  }
  return true;
}

FileRead readConfigFile(const Program& p, const std::string& path, const ConfigSections& sections,
                        const std::string& home, Values* values, std::string* error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return FileRead::Missing;
    *error = path + ": " + std::strerror(errno);
    return FileRead::Failed;
  }
  if (S_ISDIR(st.st_mode)) {
    *error = path + ": a folder, not a file";
    return FileRead::Failed;
  }
  std::ifstream in(path);
  if (!in) {
    *error = path + ": " + std::strerror(errno);
    return FileRead::Failed;
  }
  if (!readConfig(p, in, path, sections, home, values, error)) return FileRead::Failed;
  if (in.bad()) {
    *error = path + ": " + std::strerror(errno);
    return FileRead::Failed;
  }
  return FileRead::Read;
}

Values defaults(const Program& p) {
  Values v;
  for (const Option& o : p.options)
    if (o.defaultValue) {
      Setting s;
      s.id = o.id;
      s.value = o.defaultValue;
      s.origin = Origin::Default;
      v.set(std::move(s));
    }
  return v;
}

}  // namespace cmdline
