// vxexport: survey data files of the field logger to CSV, GeoJSON and SVG
// profile plots, with GPS positions for every reading.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "options.h"
#include "output_file.h"

int main(int argc, char** argv) {
  Options o;
  std::string error;
  switch (parseOptions(argc, argv, o, &error)) {
    case Parsed::Help:
      std::fputs(usageText(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case Parsed::Version:
      std::fputs(versionText(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case Parsed::Bad:
      std::fprintf(stderr, "vxexport: %s\nTry 'vxexport --help' for more information.\n",
                   error.c_str());
      return 2;
    case Parsed::Run:
      break;
  }
  return exportToOutput(o, stderr, ::isatty(STDERR_FILENO) == 1);
}
