// The line the terminal front end shows below the field computer's screen:
// each port's endpoint and state, then the keys the terminal keeps for the
// machine, fitted into the width there is, or a notice in the keys' place.
#pragma once
#include <cstdint>
#include <string>

namespace pc {

// notice: a short message in the place of the keys ("" for none). What does
// not fit is cut at the end of a word.
std::string statusLineText(int width, int64_t nowMs, const std::string& notice = "");

// The same ports and states in full, after the program's name, for the
// terminal's title where the status line has no row.
std::string statusTitleText(const std::string& program, int64_t nowMs);

}  // namespace pc
