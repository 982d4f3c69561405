// What to tell a user about a serial device they may not open: the logger's
// launcher and the PC programs say it the same way.
#pragma once
#include <string>

namespace pc {

// The message for a device that cannot be opened for lack of permission:
// names the group that owns it, the usual fix.
std::string permissionFix(const std::string& path);

}  // namespace pc
