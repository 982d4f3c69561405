// The version of every program of the system. It is written once, in the
// build's project() (CMakeLists.txt), and made into version.cpp there.
#pragma once

namespace cmdline {

extern const char version[];  // "1.26"

}  // namespace cmdline
