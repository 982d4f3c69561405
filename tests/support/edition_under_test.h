// The edition a test program is linked with, for expectations that differ
// by field computer.
#pragma once
#include "core/build.h"

inline bool onAllegro() {
  return thisComputer().id == ComputerId::Allegro;
}
