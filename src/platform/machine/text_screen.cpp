/*
 * Holds the one shared text screen, set up before any dynamic initialiser runs, and can blank it.
 */
#include "platform/machine/text_screen.h"

namespace pc {

namespace {
constinit Console g_console;
}  // namespace

Console& console() {
  return g_console;
}

void blankTextScreen() {
  for (auto& row : g_console.cells)
    for (auto& cell : row) cell = 0x0720;
  g_console.curx = g_console.cury = 1;
  g_console.pendingWrap = false;
  ++g_console.version;
}

}  // namespace pc
