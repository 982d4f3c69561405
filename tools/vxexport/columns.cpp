/*
 * Gives the channels of different meter models shared columns, matched by a name built from
 * quantity, qualifier and unit. add() fills the map from model slot to column, and channelValue()
 * goes through that map to find a row's value.
 */
#include "columns.h"

#include <cstdio>
#include <cstdlib>

std::string channelName(const Channel& c) {
  std::string name = c.quantity;
  if (*c.qualifier) name += std::string("_") + c.qualifier;
  std::string unit = c.unit;
  for (char& ch : unit)
    if (ch == '/') ch = '_';
  return name + "_" + unit;
}

ChannelColumns::ChannelColumns() {
  for (auto& model : slot_)
    for (int& col : model) col = -1;
}

void ChannelColumns::add(const MeterModel& m) {
  for (int slot = 0; slot < 6; ++slot) {
    const Channel& c = m.channels[slot];
    if (!c.quantity) continue;
    const std::string name = channelName(c);
    int col = -1;
    for (size_t i = 0; i < names_.size(); ++i)
      if (names_[i] == name) col = static_cast<int>(i);
    if (col < 0) {
      col = static_cast<int>(names_.size());
      names_.push_back(name);
      labels_.push_back(std::string(c.quantity) + (*c.qualifier ? " " : "") + c.qualifier);
      units_.push_back(c.unit);
    }
    // Models with a channel of the same name share one column; a slot without a quantity keeps -1.
    slot_[modelIndex(m)][slot] = col;
  }
}

bool channelValue(const Row& r, const ChannelColumns& cols, int col, float* v) {
  if (r.kind != RowKind::Reading || !r.model) return false;
  for (int slot = 0; slot < 6; ++slot)
    if (r.values.ncivh[slot] && cols.column(*r.model, slot) == col) {
      *v = r.values.civh[slot];
      return true;
    }
  return false;
}

double shownValue(float v) {
  char b[32];
  // Printing and parsing back gives the double nearest the short decimal, where a plain cast would
  // keep the float's binary error.
  std::snprintf(b, sizeof b, "%.7g", static_cast<double>(v));
  return std::strtod(b, nullptr);
}
