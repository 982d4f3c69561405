/*
 * Asks the system's own link for the running program first and falls back on argv[0] only when
 * that link cannot be read. The places that fail are gathered in one text, which reaches *tried
 * only on failure; programFolder() cuts the file name off the result.
 */
#include "cmdline/program_path.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cmdline {

namespace {

std::string resolved(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

}  // namespace

std::string programPath(const char* argv0, std::string* tried, const char* selfLink,
                        const char* pathList) {
  char self[PATH_MAX];
  const ssize_t n = ::readlink(selfLink, self, sizeof self - 1);
  // readlink() writes no terminating zero, so the string is built from the count it returns.
  if (n > 0) return std::string(self, static_cast<size_t>(n));
  std::string where = selfLink;
  const std::string name = argv0 ? argv0 : "";
  if (name.empty()) {
    if (tried) *tried = where + " (no program name was given either)";
    return "";
  }
  if (name.find('/') != std::string::npos) {
    const std::string path = resolved(name);
    if (!path.empty()) return path;
    where += ", " + name;
  } else {
    // As execvp searched: PATH's folders in turn, an empty one the current.
    if (!pathList) pathList = ::getenv("PATH");
    const std::string list = pathList ? pathList : "";
    size_t from = 0;
    for (;;) {
      const size_t colon = list.find(':', from);
      // With "/bin::/usr" the passes yield "/bin", an empty name searched as ".", then "/usr". An
      // empty list still makes one pass, in the current folder.
      const std::string dir = list.substr(from, colon == std::string::npos ? colon : colon - from);
      const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
      struct stat st {};
      // A folder can pass the X_OK test too, so only a regular file counts.
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          ::access(candidate.c_str(), X_OK) == 0) {
        const std::string path = resolved(candidate);
        if (!path.empty()) return path;
      }
      where += ", " + candidate;
      if (colon == std::string::npos) break;
      from = colon + 1;
    }
  }
  if (tried) *tried = where;
  return "";
}

std::string programFolder(const char* argv0, std::string* tried) {
  const std::string path = programPath(argv0, tried);
  // The + 1 keeps the slash: "/opt/bin/prog" gives "/opt/bin/".
  return path.empty() ? path : path.substr(0, path.rfind('/') + 1);
}

}  // namespace cmdline
