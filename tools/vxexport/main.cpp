// vxexport: survey data files of the field logger to CSV, GeoJSON and SVG
// profile plots, with GPS positions for every reading.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "gis.h"
#include "gis_request.h"
#include "options.h"
#include "output_file.h"

namespace {

#ifndef VXEXPORT_GIS_DIR
#define VXEXPORT_GIS_DIR "."
#endif

// The run needs PROJ and GDAL: vxexport-gis makes it. It sits beside this
// program in the build tree, and in the private folder of the editions once
// installed (VXEXPORT_GIS_DIR, relative to this program's folder).
int runGis(char** argv) {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
  dir = dir.substr(0, dir.rfind('/') + 1);
  std::string path = dir + "vxexport-gis";
  if (::access(path.c_str(), X_OK) != 0) path = dir + VXEXPORT_GIS_DIR "/vxexport-gis";
  ::execv(path.c_str(), argv);
  std::fprintf(stderr, "vxexport: this export needs PROJ and GDAL: cannot start %s: %s\n",
               path.c_str(), std::strerror(errno));
  return 1;
}

}  // namespace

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
  if (gisRequest(o) && !gisBuilt()) return runGis(argv);
  return exportToOutput(o, stderr, ::isatty(STDERR_FILENO) == 1);
}
