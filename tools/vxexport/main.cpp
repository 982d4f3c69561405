// vxexport: survey data files of the field logger to CSV, GeoJSON and SVG
// profile plots, with GPS positions for every reading.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "export_run.h"
#include "options.h"

int main(int argc, char** argv) {
  Options o;
  std::string error;
  switch (parseOptions(argc, argv, o, &error)) {
    case Parsed::Help:
      std::fputs(usageText(), stdout);
      return 0;
    case Parsed::Bad:
      std::fprintf(stderr, "vxexport: %s\nTry 'vxexport --help' for more information.\n",
                   error.c_str());
      return 2;
    case Parsed::Run:
      break;
  }
  const bool progress = ::isatty(STDERR_FILENO) == 1;
  bool outputFailed = false;
  if (o.output.empty()) return runExport(o, stdout, stderr, progress, &outputFailed);

  // A regular file (or a new one) appears whole or not at all: written
  // beside its place, then renamed over it. Anything else (a device, a
  // pipe, a symbolic link) is written where it is.
  struct stat st {};
  if (::lstat(o.output.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    std::FILE* out = std::fopen(o.output.c_str(), "wb");
    if (!out) {
      std::fprintf(stderr, "vxexport: %s: cannot open: %s\n", o.output.c_str(),
                   std::strerror(errno));
      return 1;
    }
    const int status = runExport(o, out, stderr, progress, &outputFailed);
    if (std::fclose(out) != 0 && !outputFailed) {
      std::fprintf(stderr, "vxexport: %s: cannot write: %s\n", o.output.c_str(),
                   std::strerror(errno));
      return 1;
    }
    return status;
  }
  std::string temp = o.output + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  std::FILE* out = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!out) {
    std::fprintf(stderr, "vxexport: %s: cannot create: %s\n", o.output.c_str(),
                 std::strerror(errno));
    if (fd >= 0) {
      ::close(fd);
      std::remove(temp.c_str());
    }
    return 1;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // A new file gets the usual mode; one written over keeps its own.
  ::fchmod(fd, ::lstat(o.output.c_str(), &st) == 0 ? st.st_mode & 07777 : 0666 & ~mask);
  const int status = runExport(o, out, stderr, progress, &outputFailed);
  const bool closed = std::fclose(out) == 0;
  if (outputFailed) {
    std::remove(temp.c_str());
    return 1;
  }
  if (!closed || std::rename(temp.c_str(), o.output.c_str()) != 0) {
    std::fprintf(stderr, "vxexport: %s: cannot write: %s\n", o.output.c_str(),
                 std::strerror(errno));
    std::remove(temp.c_str());
    return 1;
  }
  return status;
}
