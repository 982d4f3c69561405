// The Logger Setup menu: the logger settings with the system date and time.
#pragma once
#include <cstdint>

// Cells of a value text: ten characters and the terminator.
constexpr int kLoggerValueSize = 11;

// Runs the menu over rows drawn by the caller (row 0 the date, row 1 the
// time, each later row an option row with counts[row] options). Changes
// index[] and the value texts in place, shows a running clock and sets the
// system date and time as soon as they are edited. shown rows are reachable;
// the Display row (6) shows or hides the rows after it. Returns 1 for F1
// (OK), 0 for F2 (Cancel).
int scrollLoggerParam(const char* const* labels, char (*values)[kLoggerValueSize],
                      const char* const* const* options, const int* counts, int* index, int shown,
                      int firstRow, int valueCol, int labelCol);

// The pair of display flags of a VX46 coil separation from its option:
// 0 "None", 1 "Ver", 2 "Hor", 3 "Ver&Hor"; any other option changes neither.
void separationDipoles(int option, int16_t* vertical, int16_t* horizontal);
