/*
 * Keeps at most one setting for each option id in a vector searched from the front, and turns a
 * setting's text into a number or flag only when asked. Sources are layered by calling overlay()
 * from the weakest to the strongest, since the later one wins.
 */
#include "cmdline/values.h"

#include <charconv>
#include <cstdlib>

namespace cmdline {

void Values::set(Setting s) {
  for (Setting& old : settings_)
    if (old.id == s.id) {
      old = std::move(s);
      return;
    }
  settings_.push_back(std::move(s));
}

void Values::overlay(const Values& over) {
  for (const Setting& s : over.settings_) set(s);
  if (!over.operands.empty()) operands = over.operands;
}

// The pointer is into settings_, so a later set() that appends can leave it dangling.
const Setting* Values::find(int id) const {
  for (const Setting& s : settings_)
    if (s.id == id) return &s;
  return nullptr;
}

std::string Values::text(int id, const std::string& fallback) const {
  const Setting* s = find(id);
  return s ? s->value : fallback;
}

// The values were checked when they were read; numbers are read as the
// C locale writes them, whatever the user's locale.
long Values::integer(int id, long fallback) const {
  const Setting* s = find(id);
  // Only a missing setting gives the fallback; text without digits gives 0.
  return s ? std::strtol(s->value.c_str(), nullptr, 10) : fallback;
}

double Values::decimal(int id, double fallback) const {
  const Setting* s = find(id);
  double v = fallback;
  // from_chars leaves v alone when it cannot read a number, so the fallback survives.
  if (s) std::from_chars(s->value.data(), s->value.data() + s->value.size(), v);
  return v;
}

bool Values::flag(int id) const {
  const Setting* s = find(id);
  return s && s->value == "yes";
}

std::string describeOrigin(const Setting& s) {
  switch (s.origin) {
    case Origin::Default:
      return "default";
    case Origin::CommandLine:
      return "the command line";
    case Origin::File:
      break;
  }
  std::string where = s.file + ":" + std::to_string(s.line);
  if (!s.section.empty()) where += " [" + s.section + "]";
  return where;
}

}  // namespace cmdline
