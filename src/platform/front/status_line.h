// The line the terminal front end shows below the field computer's screen:
// each port's endpoint and state, then the keys the terminal keeps for the
// machine, fitted into the width there is, or a notice in the keys' place.
#pragma once
#include <cstdint>
#include <string>

namespace pc {

// notice: a short message in the place of the keys ("" for none).
std::string statusLineText(int width, int64_t nowMs, const std::string& notice = "");

}  // namespace pc
