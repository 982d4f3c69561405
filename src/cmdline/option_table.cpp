#include "cmdline/option_table.h"

namespace cmdline {

const Option* Program::find(int id) const {
  for (const Option& o : options)
    if (o.id == id) return &o;
  return nullptr;
}

std::vector<std::string> splitWords(const char* words) {
  std::vector<std::string> out;
  std::string w;
  for (const char* p = words; p && *p; ++p) {
    if (*p == '|') {
      if (!w.empty()) out.push_back(w);
      w.clear();
    } else {
      w += *p;
    }
  }
  if (!w.empty()) out.push_back(w);
  return out;
}

}  // namespace cmdline
