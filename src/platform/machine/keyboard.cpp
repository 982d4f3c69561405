/*
 * Key bytes wait in one first-in, first-out queue that the push calls fill and getch empties,
 * while g_history notes whether the program has looked in vain since its last key.
 */
#include "platform/machine/keyboard.h"

#include <deque>

#include "platform/machine/machine.h"

namespace pc {

namespace {
std::deque<int> g_keys;
KeyHistory g_history;
}  // namespace

void pushKey(int code) {
  g_keys.push_back(code & 0xFF);
}

void pushExtendedKey(int scan) {
  g_keys.push_back(0);
  g_keys.push_back(scan & 0xFF);
}

void flushKeys() {
  g_keys.clear();
}
int keysWaiting() {
  return static_cast<int>(g_keys.size());
}
KeyHistory keyHistory() {
  return g_history;
}

void dropTypedKeys() {
  backend().takeTypedKeys();
  flushKeys();
}

int getch() {
  for (;;) {
    if (!g_keys.empty()) {
      int k = g_keys.front();
      g_keys.pop_front();
      ++g_history.taken;
      g_history.askedSince = false;
      notIdle();
      return k;
    }
    g_history.askedSince = true;
    rest(-1);
  }
}

int kbhit() {
  if (!g_keys.empty()) {
    notIdle();
    return 1;
  }
  g_history.askedSince = true;
  // The queue is looked at again after idlePoll, so a key pushed meanwhile is reported by this
  // same call.
  idlePoll();
  return g_keys.empty() ? 0 : 1;
}

}  // namespace pc
