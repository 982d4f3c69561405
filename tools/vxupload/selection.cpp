/*
 * Turns typed or command-line words into catalogue numbers. selectionWords splits a line, and
 * selectFiles tries each word as a number, then as a range, then as a name, sorting failures into
 * the caller's two lists. Entries are taken to be numbered from 1 to the catalogue's size, as the
 * range check relies on that.
 */
#include "selection.h"

#include <strings.h>

#include <cstdlib>
#include <set>

namespace {

// A catalogue number: digits only.
bool number(const std::string& s, long* out) {
  // Nine digits at most keeps the value below 1000000000, which fits a 32-bit long and the later
  // cast to int.
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *out = std::strtol(s.c_str(), nullptr, 10);
  return true;
}

}  // namespace

std::vector<std::string> selectionWords(const std::string& line) {
  std::vector<std::string> words;
  std::string w;
  // The added blank ends the last word, which would otherwise never be pushed.
  for (char c : line + " ") {
    if (c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r') {
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  return words;
}

std::vector<int> selectFiles(const std::vector<std::string>& words,
                             const std::vector<pcside::CatalogueEntry>& catalogue,
                             std::vector<std::string>* unknown,
                             std::vector<std::string>* ambiguous) {
  const long last = static_cast<long>(catalogue.size());
  std::vector<int> numbers;
  std::set<long> seen;
  auto add = [&](long n) {
    if (seen.insert(n).second) numbers.push_back(static_cast<int>(n));
  };
  for (const std::string& w : words) {
    long from = 0, to = 0;
    const size_t dash = w.find('-');
    // Numbers go first, so a file named "12" cannot be picked by that name, only by its number.
    if (number(w, &from)) {
      to = from;
    } else if (dash != std::string::npos && number(w.substr(0, dash), &from) &&
               number(w.substr(dash + 1), &to)) {
      // Zero fails the check below, so "5-2" ends up in unknown.
      if (to < from) from = 0;  // not a range
    } else {
      // The name as written first; else a name that differs only in case,
      // when the catalogue holds just one such.
      const pcside::CatalogueEntry* hit = nullptr;
      int alike = 0;
      for (const auto& e : catalogue) {
        const std::string shown = pcside::escaped(e.name);
        if (e.name == w || shown == w) {
          hit = &e;
          alike = 1;
          break;
        }
        // Only the first lookalike is kept, but the search goes on: a later exact match still
        // wins.
        if (strcasecmp(shown.c_str(), w.c_str()) == 0 && alike++ == 0) hit = &e;
      }
      if (alike > 1)
        ambiguous->push_back(w);
      else if (hit)
        add(hit->number);
      else
        unknown->push_back(w);
      continue;
    }
    // A range is taken whole or not at all: with 4 files, "3-6" adds nothing.
    if (from < 1 || to > last) {
      unknown->push_back(w);
      continue;
    }
    for (long n = from; n <= to; ++n) add(n);
  }
  return numbers;
}

std::string shownName(const pcside::CatalogueEntry& e) {
  std::string field = e.field;
  // For a field of blanks only, npos + 1 wraps to 0 and the whole field is erased.
  field.erase(field.find_last_not_of(' ') + 1);
  return pcside::escaped(field);
}
