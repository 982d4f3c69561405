// vxexport: survey data files of the field logger to CSV, GeoJSON and SVG
// profile plots, with GPS positions for every reading.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cmdline/program_path.h"
#include "gis.h"
#include "gis_request.h"
#include "options.h"
#include "output_file.h"

namespace {

#ifndef VXEXPORT_GIS_DIR
#define VXEXPORT_GIS_DIR "."
#endif
#ifndef GIS_PACKAGE
#define GIS_PACKAGE "fieldlogger-gis"
#endif

// What of a run needs PROJ and GDAL, as the user asked for it.
std::string gisNeed(const Options& o) {
  if (o.format == Format::Gpkg) return "-f gpkg";
  if (o.format == Format::GeoTiff) return "-f geotiff";
  if (o.format == Format::Vector) return "-f '" + o.driver + "'";
  if (o.crs.given) return o.crs.kind == CrsChoice::Kind::Utm ? "--crs utm" : "--crs EPSG:N";
  return "a map in the survey's UTM zone (--crs local needs neither)";
}

// The run needs PROJ and GDAL: vxexport-gis makes it. It sits beside this
// program in the build tree, and in the private folder of the editions once
// installed (VXEXPORT_GIS_DIR, relative to this program's folder), in the
// package of its own that links GDAL. Without it, a -f that names none of
// our formats nor a GDAL driver we know of is taken for a typo: only
// vxexport-gis could tell a rarer driver's name from one.
int runGis(const Options& o, char** argv) {
  std::string tried;
  const std::string dir = cmdline::programFolder(argv[0], &tried);
  if (dir.empty()) {
    std::fprintf(stderr,
                 "vxexport: %s needs PROJ and GDAL, and this program cannot tell where "
                 "it is installed to find vxexport-gis (looked at %s)\n",
                 gisNeed(o).c_str(), tried.c_str());
    return 1;
  }
  const std::string beside = dir + "vxexport-gis";
  const std::string installed = dir + VXEXPORT_GIS_DIR "/vxexport-gis";
  for (const std::string& path : {beside, installed}) {
    if (::access(path.c_str(), X_OK) != 0) continue;
    ::execv(path.c_str(), argv);
    std::fprintf(stderr, "vxexport: this export needs PROJ and GDAL: cannot start %s: %s\n",
                 path.c_str(), std::strerror(errno));
    return 1;
  }
  if (o.format == Format::Vector && !knownDriverName(o.driver)) {
    std::fprintf(stderr,
                 "vxexport: no format named '%s' (csv, geojson, svg, xyz or map; gpkg, geotiff "
                 "and GDAL's vector formats come with the %s package, which is not "
                 "installed)\nTry 'vxexport --help' for more information.\n",
                 o.driver.c_str(), GIS_PACKAGE);
    return 2;
  }
  std::fprintf(stderr,
               "vxexport: %s needs PROJ and GDAL: install the %s package (vxexport-gis is "
               "neither at %s nor at %s)\n",
               gisNeed(o).c_str(), GIS_PACKAGE, beside.c_str(), installed.c_str());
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
  if (gisRequest(o) && !gisBuilt()) return runGis(o, argv);
  return exportToOutput(o, stderr, ::isatty(STDERR_FILENO) == 1);
}
