// The edition a test program is linked with. What a test expects of the
// field computer is a table of one row for each (a ComputerTable, as the
// screens keep theirs), never "the Allegro or else": a table that lacks a
// field computer does not compile, so that a new one is named in every test
// that expects something of it.
#pragma once
#include "core/build.h"

template <typename Row>
const Row& onThisComputer(const ComputerTable<Row>& table) {
  return table[thisComputer().id];
}
