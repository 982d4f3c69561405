// The line the terminal front end shows below the field computer's screen:
// each port's endpoint and state, then the keys the terminal keeps for the
// machine, fitted into the width there is.
#pragma once
#include <cstdint>
#include <string>

namespace pc {

std::string statusLineText(int width, int64_t nowMs);

}  // namespace pc
