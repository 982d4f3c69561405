// Where the running program is, so that it can find what is installed
// beside it: the file /proc/self/exe names or, where there is no /proc (a
// chroot), argv[0] as the shell found it: a name with a "/" from the
// current folder, a bare name along PATH.
#pragma once
#include <string>

namespace cmdline {

// The program's absolute path, links resolved; "" when it cannot be found,
// with *tried saying where it was looked for.
std::string programPath(const char* argv0, std::string* tried = nullptr,
                        const char* selfLink = "/proc/self/exe", const char* pathList = nullptr);

// The folder of programPath(), ending in "/"; "" when it cannot be found.
std::string programFolder(const char* argv0, std::string* tried = nullptr);

}  // namespace cmdline
