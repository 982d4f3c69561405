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

  // The output appears whole or not at all: written beside its place, then
  // renamed over it.
  std::string temp = o.output + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  std::FILE* out = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!out) {
    std::fprintf(stderr, "vxexport: %s: cannot create: %s\n", o.output.c_str(),
                 std::strerror(errno));
    return 1;
  }
  ::fchmod(
      fd, 0666 & ~[] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
      }());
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
