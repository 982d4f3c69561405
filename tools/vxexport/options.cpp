#include "options.h"

#include <strings.h>

#include <cmath>
#include <cstring>

#include "core/reading_decode.h"

namespace {

bool number(const std::string& s, double* v) {
  // Decimal digits with an optional point: no sign, exponent or "inf".
  if (s.empty() || s.find_first_not_of("0123456789.") != std::string::npos ||
      s.find_first_of("0123456789") == std::string::npos)
    return false;
  *v = fieldValue(s.c_str());
  return std::isfinite(*v);
}

// "1-5", "1,2,4-8": GGA fix qualities 1 to 15.
bool qualities(const std::string& s, unsigned* mask) {
  unsigned m = 0;
  size_t i = 0;
  auto digits = [&](int* v) {
    const size_t from = i;
    *v = 0;
    while (i < s.size() && i - from < 3 && s[i] >= '0' && s[i] <= '9')
      *v = *v * 10 + (s[i++] - '0');
    return i > from && *v >= 1 && *v < kQualities;
  };
  do {
    int low, high;
    if (!digits(&low)) return false;
    high = low;
    if (i < s.size() && s[i] == '-' && (++i, !digits(&high))) return false;
    if (high < low) return false;
    for (int q = low; q <= high; ++q) m |= 1u << q;
  } while (i < s.size() && s[i] == ',' && ++i);
  *mask = m;
  return i == s.size();
}

}  // namespace

bool parseFixQualities(const std::string& text, unsigned* mask) {
  return qualities(text, mask);
}

bool parseFormat(const std::string& value, Options* o) {
  // Our names, and GDAL's for the same formats, in any case.
  static const struct {
    const char* name;
    Format format;
  } kNames[] = {
      {"csv", Format::Csv},       {"geojson", Format::GeoJson}, {"svg", Format::Svg},
      {"xyz", Format::Xyz},       {"gpkg", Format::Gpkg},       {"geotiff", Format::GeoTiff},
      {"gtiff", Format::GeoTiff}, {"map", Format::Map},
  };
  for (const auto& n : kNames)
    if (strcasecmp(value.c_str(), n.name) == 0) {
      o->format = n.format;
      o->driver.clear();
      return true;
    }
  // Any other name is a GDAL vector driver's, which vxexport-gis checks.
  if (value.empty()) return false;
  o->format = Format::Vector;
  o->driver = value;
  return true;
}

const char* usageText() {
  return "Usage: vxexport [OPTION]... FILE...\n"
         "Exports survey data files of the field logger, of any meter model, to CSV,\n"
         "GeoJSON, SVG profile plots, XYZ, a GeoPackage, a gridded GeoTIFF or a\n"
         "plan-view map, with a GPS position for every reading the file's GPS records\n"
         "allow. FILE '-' is standard input.\n"
         "\n"
         "  -f, --format=FORMAT   csv (the default), geojson, svg (profiles), xyz,\n"
         "                        gpkg (GeoPackage), geotiff (a grid) or map (plan view);\n"
         "                        or by GDAL's names: GPKG, GTiff, or any GDAL vector\n"
         "                        driver that writes files ('ESRI Shapefile', KML,\n"
         "                        FlatGeobuf, ...), with the GeoPackage's layers\n"
         "  -o, --output=FILE     write to FILE instead of standard output ('-')\n"
         "      --crs=SYSTEM      wgs84 (the default), utm (the zone of the survey),\n"
         "                        EPSG:N (a projected system) or local (metres from\n"
         "                        line and station)\n"
         "      --cell=METRES     the cell size of the grid (geotiff)\n"
         "      --radius=METRES   how far from a cell readings count (default three\n"
         "                        quarters of the survey's line spacing)\n"
         "      --algorithm=NAME  idw (inverse distance squared, the default), nearest\n"
         "                        or linear (geotiff)\n"
         "      --channel=NAME    the channel the map colours its dots by (a column\n"
         "                        name; default the first with values)\n"
         "      --deleted         also export deleted readings and comments, marked\n"
         "      --max-gap=SECONDS interpolate positions between fixes at most this far\n"
         "                        apart (default 5); otherwise take the nearest fix\n"
         "                        within one second\n"
         "      --fix-quality=LIST\n"
         "                        the GGA fix qualities that place readings (default\n"
         "                        1-5; 6 estimated, 7 manual and 8 simulated are not\n"
         "                        measured positions)\n"
         "  -h, --help            show this text and exit\n"
         "      --version         show the version and exit\n"
         "\n"
         "Exit status:\n"
         "  0  done\n"
         "  1  a file was damaged: its damaged records are skipped and named, the rest\n"
         "     is exported; or the run failed: a FILE is missing, unreadable, a\n"
         "     directory or not a data file, or the output could not be written (with\n"
         "     -o, the output is then not written and an older one stays as it was);\n"
         "     or the export could not be made (no fix for a UTM zone, a file without\n"
         "     one in it, a survey too wide for one zone, a line name --crs local\n"
         "     cannot read, nothing to grid or draw, a grid too large), or the\n"
         "     output is one of the inputs\n"
         "  2  bad usage, an unknown or unprojected --crs EPSG:N, a --channel the\n"
         "     files do not have\n";
}

const char* versionText() {
  return "vxexport (fieldlogger) 1.26\n";
}

Parsed parseOptions(int argc, const char* const* argv, Options& o, std::string* error) {
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (optionsEnd || a == "-" || a.empty() || a[0] != '-') {
      o.files.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnd = true;
      continue;
    }
    if (a == "-h" || a == "--help") return Parsed::Help;
    if (a == "--version") return Parsed::Version;
    if (a == "--deleted") {
      o.deleted = true;
      continue;
    }
    // Options with a value: "--name=VALUE", "--name VALUE", "-x VALUE", "-xVALUE".
    std::string name = a, value;
    bool hasValue = false;
    if (a.rfind("--", 0) == 0) {
      const size_t eq = a.find('=');
      if (eq != std::string::npos) {
        name = a.substr(0, eq);
        value = a.substr(eq + 1);
        hasValue = true;
      }
    } else if (a.size() > 2) {
      name = a.substr(0, 2);
      value = a.substr(2);
      hasValue = true;
    }
    const bool known = name == "-f" || name == "--format" || name == "-o" || name == "--output" ||
                       name == "--max-gap" || name == "--crs" || name == "--cell" ||
                       name == "--radius" || name == "--algorithm" || name == "--channel" ||
                       name == "--fix-quality";
    if (!known) {
      *error = "unknown option '" + a + "'";
      return Parsed::Bad;
    }
    if (!hasValue) {
      if (i + 1 >= argc) {
        *error = "option '" + name + "' needs a value";
        return Parsed::Bad;
      }
      value = argv[++i];
    }
    if (name == "-f" || name == "--format") {
      if (!parseFormat(value, &o)) {
        *error = "no format named '" + value + "'";
        return Parsed::Bad;
      }
    } else if (name == "-o" || name == "--output") {
      if (value.empty()) {
        *error = "option '" + name + "' needs a file name";
        return Parsed::Bad;
      }
      o.output = value;
    } else if (name == "--crs") {
      if (!parseCrs(value, &o.crs, error)) return Parsed::Bad;
    } else if (name == "--cell" || name == "--radius") {
      double v = 0.0;
      if (!number(value, &v) || v <= 0.0 || v > 1e7) {
        *error = name + " takes a positive number of metres, not '" + value + "'";
        return Parsed::Bad;
      }
      (name == "--cell" ? o.cell : o.radius) = v;
    } else if (name == "--algorithm") {
      if (value == "idw")
        o.algorithm = GridAlgorithm::InverseDistance;
      else if (value == "nearest")
        o.algorithm = GridAlgorithm::Nearest;
      else if (value == "linear")
        o.algorithm = GridAlgorithm::Linear;
      else {
        *error = "unknown gridding algorithm '" + value + "' (idw, nearest or linear)";
        return Parsed::Bad;
      }
    } else if (name == "--channel") {
      o.channel = value;
    } else if (name == "--fix-quality") {
      if (!qualities(value, &o.fixQualities)) {
        *error =
            "--fix-quality takes fix qualities from 1 to 15 (1-5, 1,2,4-8), not '" + value + "'";
        return Parsed::Bad;
      }
    } else {
      if (!number(value, &o.maxGap) || o.maxGap > 86400.0) {
        *error = "--max-gap takes seconds from 0 to 86400, not '" + value + "'";
        return Parsed::Bad;
      }
    }
  }
  if (o.files.empty()) {
    *error = "no data file given";
    return Parsed::Bad;
  }
  if (o.format == Format::GeoTiff && o.cell == 0.0) {
    *error = "--format geotiff needs --cell METRES";
    return Parsed::Bad;
  }
  if (o.format == Format::GeoTiff && o.crs.given && !o.crs.planar()) {
    *error = "--format geotiff grids in metres, not in degrees: use --crs utm, EPSG:N or local";
    return Parsed::Bad;
  }
  if (o.format == Format::Map && o.crs.given && !o.crs.planar()) {
    *error = "--format map draws in metres, not in degrees: use --crs utm, EPSG:N or local";
    return Parsed::Bad;
  }
  if (o.output == "-") o.output.clear();
  return Parsed::Run;
}
