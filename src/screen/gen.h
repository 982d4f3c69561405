// The standard screen layout: the 24 x 16 menu frame, menus, titles, key
// legends, single items and the selection list, all in 1-based frame
// coordinates (colmove and rowmove are added); and the clock strings.
#pragma once
#include "platform/machine/clock.h"

// The attribute of highlighted items, messages and edited fields: black on
// light grey.
constexpr int kReverseVideo = 0x70;
// The Enter key as the key legends show it: an arrow and a corner, code
// page 437 characters 17 and 217.
constexpr char kEnterGlyph[] = "\x11\xd9";

void genmenu(const char* const* items, int n, int firstRow, int col, int highlighted, int clear,
             int firstItem);
void gentitle(const char* const* lines, int n, int firstRow);
void genlabel(const char* const* strings, int n, int row);
void writeitem(const char* s, int row, int col, int attr);
int scrollSelect(const char* const* items, int count, int firstRow, int col);
// The time as HH:MM:SS into s (9 bytes).
void timeText(char* s, const pc::time& t);
// Sets the clock from HH:MM:SS (a field out of range is 0).
void setTimeFromText(const char* s);
// The date into s (11 bytes): MM-DD-YYYY with dashes, MMDDYYYY without.
void dateText(char* s, const pc::date& d, bool dashes);
// Sets the clock's date from MM-DD-YYYY (a month or day out of range is 1).
void setDateFromText(const char* s);

// Draws the menu frame (a double-line box of 24 x 16 at colmove, rowmove).
void drawFrame();
// Moves the cursor to a frame position.
void frameGotoxy(int col, int row);
// A double-line box over frame columns 2 to 23, from frame row top to bottom.
void frameBox(int top, int bottom);
// The message box shared by many screens: a bell, a double-line box over
// frame columns 2 to 23 from frame row top to top + 4, three 20-character
// lines in reverse video at column 3, a wait for a key, then the box area
// blanked. Returns the key (the scan code for an extended key). With
// seenFirst, the key is one typed once the box is on the screen (readAnswer).
int messageBox(int top, const char* line1, const char* line2, const char* line3,
               bool seenFirst = false);
// Blanks frame rows first..last with n blanks from frame column col.
void blankRows(int first, int last, int col, int n);
// Reads one key; an extended key gives its scan code (the 0 is swallowed).
int readKey(bool* extended = nullptr);
// Reads the key that answers what the screen shows: the screen goes out
// first, and keys typed before it are dropped, so that no key typed ahead
// answers a box the operator has not seen.
int readAnswer(bool* extended = nullptr);
// Waits for D or E (either case), other keys ignored: true for D (delete).
bool askDelete();
