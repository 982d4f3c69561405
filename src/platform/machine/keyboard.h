// The keyboard of the field computer. getch returns one byte code; an
// extended key arrives as 0 followed by its scan code.
#pragma once

namespace pc {

int getch();  // waits for a key
int kbhit();  // nonzero when a key is waiting

// Scan codes of the extended keys, and the byte codes the program reads.
namespace key {
constexpr int F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63;
constexpr int F6 = 64, F7 = 65, F8 = 66, F9 = 67, F10 = 68;
constexpr int Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80;
constexpr int PgDn = 81, Ins = 82, Del = 83;
constexpr int CtrlF5 = 98, AltF1 = 104;
constexpr int Backspace = 8, Enter = 13, Esc = 27;
}  // namespace key

// Front ends and tests put keys in; an extended key is pushed as (0, scan).
void pushKey(int code);
void pushExtendedKey(int scan);
void flushKeys();
int keysWaiting();
// Drops the keys typed so far, those the front end has not handed over yet
// included: the next key read is one typed after this moment.
void dropTypedKeys();

// What the program has done with the keys, for a front end that answers a
// key at once: how many it has taken (each byte getch returned), and
// whether it has looked for one since it took the last and found none
// (kbhit, or a getch that had to wait), which says that it is done with
// what the last key asked for.
struct KeyHistory {
  unsigned long taken = 0;
  bool askedSince = true;
};
KeyHistory keyHistory();

}  // namespace pc
