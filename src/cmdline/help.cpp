#include "cmdline/help.h"

#include <algorithm>
#include <cstdlib>

namespace cmdline {

void writeFolded(std::FILE* out, int at, int indent, const std::string& text, int width) {
  int col = at;
  bool lineEmpty = at <= indent;  // else a line begun by the caller goes on after a blank
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(pos, end - pos);
    pos = end + 1;
    if (word.empty()) continue;
    if (!lineEmpty && col + 1 + static_cast<int>(word.size()) > width) {
      std::fprintf(out, "\n%*s", indent, "");
      col = indent;
      lineEmpty = true;
    }
    col += std::fprintf(out, "%s%s", lineEmpty ? "" : " ", word.c_str());
    lineEmpty = false;
  }
  std::fputc('\n', out);
}

std::string optionSyntax(const Option& o) {
  if (*o.syntax) return o.syntax;
  std::string s = o.letter ? std::string("-") + o.letter + ", " : "    ";
  s += std::string("--") + o.name;
  if (o.kind == Kind::Maybe)
    s += std::string("[=") + (*o.metavar ? o.metavar : "VALUE") + "]";
  else if (o.kind != Kind::Flag)
    s += std::string("=") + (*o.metavar ? o.metavar : "VALUE");
  return s;
}

void writeOptionHelp(std::FILE* out, const Program& p) {
  for (const Option& o : p.options) {
    if (o.withPrevious) continue;
    int col = std::fprintf(out, "  %s", optionSyntax(o).c_str());
    if (col + 2 > p.helpColumn) {
      std::fputc('\n', out);
      col = 0;
    }
    std::fprintf(out, "%*s", p.helpColumn - col, "");
    writeFolded(out, p.helpColumn, p.helpColumn, o.help);
  }
}

std::string optionHelpText(const Program& p) {
  char* buf = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&buf, &size);
  if (!out) return "";
  writeOptionHelp(out, p);
  std::fclose(out);
  std::string text(buf, size);
  std::free(buf);
  return text;
}

void writeInForce(std::FILE* out, const Program& p, const Values& values) {
  struct Line {
    std::string setting, origin;
  };
  std::vector<Line> lines;
  size_t widest = 0;
  for (const Option& o : p.options) {
    const Setting* s = values.find(o.id);
    if (!o.inFile || !s) continue;
    lines.push_back({std::string(o.name) + " = " + s->value, describeOrigin(*s)});
    widest = std::max(widest, lines.back().setting.size());
  }
  for (const Line& l : lines)
    std::fprintf(out, "  %-*s  %s\n", static_cast<int>(widest), l.setting.c_str(),
                 l.origin.c_str());
}

}  // namespace cmdline
