// The command line of vxexport.
#pragma once
#include <string>
#include <vector>

#include "cmdline/option_table.h"
#include "crs.h"
#include "export_row.h"

// Vector: a GDAL vector driver asked for by its name (Options::driver),
// written through the GeoPackage's layers.
enum class Format { Csv, GeoJson, Svg, Xyz, Gpkg, GeoTiff, Map, Vector };
enum class GridAlgorithm { InverseDistance, Nearest, Linear };

struct Options {
  Format format = Format::Csv;
  std::string driver;  // with Format::Vector: the GDAL driver's name as given
  std::string output;  // empty: standard output
  bool deleted = false;
  double maxGap = 5.0;                     // seconds
  unsigned fixQualities = kMeasuredFixes;  // the GGA qualities that place rows
  CrsChoice crs;
  double cell = 0.0;    // metres; 0: not given
  double radius = 0.0;  // metres; 0: a few cells
  GridAlgorithm algorithm = GridAlgorithm::InverseDistance;
  std::string channel;  // the map's channel; empty: the first with values
  std::vector<std::string> files;
};

enum class Parsed { Run, Help, Version, Bad };

// vxexport's table of options, from which its parser, --help, manual page
// and completion come.
const cmdline::Program& exportProgram();

// Reads argv[1..]; for Bad, *error says what is wrong.
Parsed parseOptions(int argc, const char* const* argv, Options& o, std::string* error);
const char* usageText();
// A -f value: our format names and GDAL's names of the same formats
// ("GPKG", "GTiff", "GeoJSON", "CSV"), in any case; any other name is taken
// as a GDAL vector driver's (Format::Vector). False for no name at all.
bool parseFormat(const std::string& value, Options* o);
// Whether a GDAL driver's name is one of those vxexport offers (in any case):
// any other is taken as a GDAL driver's too, which only vxexport-gis can check.
bool knownDriverName(const std::string& name);
// A --fix-quality list ("1-5", "1,2,4-8": qualities 1 to 15) as a mask of
// kMeasuredFixes's kind; false when it is none.
bool parseFixQualities(const std::string& text, unsigned* mask);
// The options of how readings are placed, which vxlive takes as vxexport
// does: their names, values and limits, with the program's own help.
cmdline::Option maxGapOption(int id, const char* help);
cmdline::Option fixQualityOption(int id, const char* help, const char* manual = "");
// "vxexport (fieldlogger) 1.26" and its line end.
const char* versionText();
// Formats written through GDAL to a file of their own.
inline bool gdalFormat(Format f) {
  return f == Format::Gpkg || f == Format::GeoTiff || f == Format::Vector;
}
