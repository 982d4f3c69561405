/*
 * Defines vxexport's command line and turns its arguments into an Options. One table, built by
 * makeProgram and reached through exportProgram, drives both the parsing and the option part of
 * the help, so the two cannot drift apart. parseOptions runs the general parser on that table,
 * then converts the values and checks the combinations the table cannot express. The helpers for
 * formats, fix qualities and the two shared options can also be called from outside.
 */
#include "options.h"

#include <strings.h>

#include "cmdline/help.h"
#include "cmdline/parse.h"
#include "cmdline/version.h"
#include "columns.h"

namespace {

// Each id ties an entry of the table in makeProgram to the lookup of its value in parseOptions, so
// a new option needs all three.
enum {
  kFormat,
  kOutput,
  kCrs,
  kCell,
  kRadius,
  kAlgorithm,
  kChannel,
  kDeleted,
  kMaxGap,
  kFixQuality,
  kHelp,
  kVersion,
};

// Our formats, then GDAL's names of two of them and the GDAL vector drivers
// most asked for; any other is taken as a GDAL driver's too. The first are
// vxexport's own, which it tells apart from a typo even without
// vxexport-gis.
const char kFormatWords[] =
    "csv|geojson|svg|xyz|gpkg|geotiff|map|GPKG|GTiff|ESRI Shapefile|KML|LIBKML|FlatGeobuf|GML|"
    "GPX|GeoJSONSeq|MapInfo File|OpenFileGDB|ODS|XLSX|SQLite";

// Every model's channel columns, for the completion of --channel.
const std::string& channelWords() {
  // Built on the first call and kept until exit, because the option table is given a pointer into
  // this string. The names are joined with '|', like the other word lists.
  static const std::string words = [] {
    ChannelColumns cols;
    for (int m = 0; m < kModelCount; ++m) cols.add(allModels()[m]);
    std::string w;
    for (const std::string& n : cols.names()) w += (w.empty() ? "" : "|") + n;
    return w;
  }();
  return words;
}

}  // namespace

// The caller gives the id and the help, while the name and limits stay the same wherever the
// option is offered. The limits stand twice, as numbers and in the words of accepts, and must be
// changed together.
cmdline::Option maxGapOption(int id, const char* help) {
  return {.id = id,
          .name = "max-gap",
          .kind = cmdline::Kind::Decimal,
          .metavar = "SECONDS",
          .min = 0,
          .max = 86400,
          .accepts = "seconds from 0 to 86400",
          .help = help};
}

// The table takes the list as plain text; its numbers and ranges are checked afterwards, by
// parseFixQualities or, within this file, by qualities.
cmdline::Option fixQualityOption(int id, const char* help, const char* manual) {
  return {.id = id,
          .name = "fix-quality",
          .kind = cmdline::Kind::Text,
          .metavar = "LIST",
          .help = help,
          .manual = manual};
}

namespace {

cmdline::Program makeProgram() {
  using cmdline::Kind;
  cmdline::Program p{.name = "vxexport", .helpColumn = 24};
  // The format, system and channel are of kind Text although they list words, since values beyond
  // those lists are valid: another GDAL driver, an EPSG number. A channel name is checked only
  // when the map is drawn, against the columns of the files read. Entries without a kind are plain
  // flags, read with v.flag.
  p.options = {
      {.id = kFormat,
       .name = "format",
       .letter = 'f',
       .kind = Kind::Text,
       .metavar = "FORMAT",
       .words = kFormatWords,
       .help = "csv (the default), geojson, svg (profiles), xyz, gpkg (GeoPackage), geotiff (a "
               "grid) or map (plan view); or by GDAL's names: GPKG, GTiff, or any GDAL vector "
               "driver that writes files ('ESRI Shapefile', KML, FlatGeobuf, ...), with the "
               "GeoPackage's layers",
       .manual = "FORMATS below says what each writes, and which need the fieldlogger-gis "
                 "package."},
      {.id = kOutput,
       .name = "output",
       .letter = 'o',
       .kind = Kind::Text,
       .metavar = "FILE",
       .complete = cmdline::Complete::Files,
       .help = "write to FILE instead of standard output ('-')",
       .manual = "FILE is written beside it, synced to the disk and renamed over it when done, "
                 "then its folder synced, so a failed run leaves an older FILE as it was and a "
                 "power cut leaves the older file or the new one whole. Through a symbolic link, "
                 "the file it names is written. Refused, in every format, when FILE is one of "
                 "the inputs. A GDAL vector driver's files are each written so, none of them "
                 "replaced unless all can be."},
      {.id = kCrs,
       .name = "crs",
       .kind = Kind::Text,
       .metavar = "SYSTEM",
       .words = "wgs84|utm|local|EPSG:",
       .help = "wgs84 (the default), utm (the zone of the survey), EPSG:N (a projected "
               "system) or local (metres from line and station)",
       .manual = "COORDINATES below says what each gives."},
      {.id = kCell,
       .name = "cell",
       .kind = Kind::Decimal,
       .metavar = "LENGTH",
       .min = 0,
       .max = 1e7,
       .aboveMin = true,
       .accepts = "a positive number (a length in the system's unit)",
       .help = "the cell size of the grid (geotiff), in the system's unit (metres, or feet in a "
               "system in feet)"},
      {.id = kRadius,
       .name = "radius",
       .kind = Kind::Decimal,
       .metavar = "LENGTH",
       .min = 0,
       .max = 1e7,
       .aboveMin = true,
       .accepts = "a positive number (a length in the system's unit)",
       .help = "how far from a cell readings count, in the system's unit (default three quarters "
               "of the survey's line spacing)",
       .manual = "The radius taken is said on standard error; cells with no reading within it "
                 "are no-data."},
      {.id = kAlgorithm,
       .name = "algorithm",
       .kind = Kind::Choice,
       .metavar = "NAME",
       .words = "idw|nearest|linear",
       .help = "idw (inverse distance squared, the default), nearest or linear (geotiff)"},
      {.id = kChannel,
       .name = "channel",
       .kind = Kind::Text,
       .metavar = "NAME",
       .words = channelWords().c_str(),
       .help = "the channel the map colours its dots by (a column name; default the first with "
               "values)"},
      {.id = kDeleted,
       .name = "deleted",
       .help = "also export deleted readings and comments, marked"},
      maxGapOption(kMaxGap,
                   "interpolate positions between fixes at most this far apart (default 5); "
                   "otherwise take the nearest fix within one second"),
      fixQualityOption(kFixQuality,
                       "the GGA fix qualities that place readings (default 1-5; 6 estimated, 7 "
                       "manual and 8 simulated are not measured positions)",
                       "LIST holds numbers and ranges (1-5,8); 1 to 5 are GPS, DGPS, PPS, RTK "
                       "fixed and float."),
      {.id = kHelp, .name = "help", .letter = 'h', .help = "show this text and exit"},
      {.id = kVersion, .name = "version", .help = "show the version and exit"},
  };
  // Matches an R, a digit, then a digit or capital, such as R07 or R0A, or the same in lower case,
  // such as r0a.
  p.operandPattern = "@(R[0-9][0-9A-Z]|r[0-9][0-9a-z])";  // the logger's data files
  return p;
}

// "1-5", "1,2,4-8": GGA fix qualities 1 to 15.
bool qualities(const std::string& s, unsigned* mask) {
  // Bit q of the mask stands for quality q: "1,4-6" sets bits 1, 4, 5 and 6, which is 0x72. *mask
  // is to be used only when the result is true.
  unsigned m = 0;
  size_t i = 0;
  // Reads one number at i and moves i past it. Stopping after three digits keeps the int from
  // overflowing; a fourth digit stays unread and makes the list fail. No digits, 0, or a number
  // from kQualities up is refused.
  auto digits = [&](int* v) {
    const size_t from = i;
    *v = 0;
    while (i < s.size() && i - from < 3 && s[i] >= '0' && s[i] <= '9')
      *v = *v * 10 + (s[i++] - '0');
    return i > from && *v >= 1 && *v < kQualities;
  };
  // The body runs at least once, so an empty list fails, and the loop's condition steps over the
  // comma, so "1," fails for want of a number after it.
  do {
    int low, high;
    if (!digits(&low)) return false;
    high = low;
    // The comma operator steps over the dash before the upper end is read, so "3-" is refused
    // here. A reversed range such as "5-1" is refused below, not swapped.
    if (i < s.size() && s[i] == '-' && (++i, !digits(&high))) return false;
    if (high < low) return false;
    for (int q = low; q <= high; ++q) m |= 1u << q;
  } while (i < s.size() && s[i] == ',' && ++i);
  *mask = m;
  // Text left over after the last item fails the whole list: in "1-3-5" reading stops at the
  // second dash.
  return i == s.size();
}

}  // namespace

// The table is built on the first call and lasts until exit, so callers may keep the reference.
const cmdline::Program& exportProgram() {
  static const cmdline::Program p = makeProgram();
  return p;
}

// Compares whole names in any case, so "kml" and "esri shapefile" are known. The words include
// vxexport's own formats, and false means only that the name is not listed here, as parseFormat
// still accepts it as a driver.
bool knownDriverName(const std::string& name) {
  for (const std::string& w : cmdline::splitWords(kFormatWords))
    if (strcasecmp(w.c_str(), name.c_str()) == 0) return true;
  return false;
}

bool parseFixQualities(const std::string& text, unsigned* mask) {
  return qualities(text, mask);
}

// Only an empty name is refused. "GTiff" gives Format::GeoTiff, while "KML" gives Format::Vector
// with driver "KML"; a misspelling such as "cvs" is taken as a driver too.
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
      // Clears a driver left by an earlier call, so that it is set only along with Format::Vector.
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
  // Static, so the pointer returned stays valid after the call. The options' part comes from the
  // same table the parser uses; the exit statuses are written by hand and must follow the
  // program's behaviour.
  static const std::string text =
      "Usage: vxexport [OPTION]... FILE...\n"
      "Exports survey data files of the field logger, of any meter model, to CSV,\n"
      "GeoJSON, SVG profile plots, XYZ, a GeoPackage, a gridded GeoTIFF or a\n"
      "plan-view map, with a GPS position for every reading the file's GPS records\n"
      "allow. FILE '-' is standard input.\n"
      "\n" +
      cmdline::optionHelpText(exportProgram()) +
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
      "     output is one of the inputs, or it needs PROJ and GDAL and the\n"
      "     fieldlogger-gis package is missing\n"
      "  2  bad usage, an unknown or unprojected --crs EPSG:N, a --channel the\n"
      "     files do not have, an unknown --format\n";
  return text.c_str();
}

const char* versionText() {
  static const std::string text = std::string("vxexport (fieldlogger) ") + cmdline::version + "\n";
  return text.c_str();
}

// Fills o over the defaults it arrives with. On Bad, *error holds the reason and o may be partly
// filled, so it should not be used.
Parsed parseOptions(int argc, const char* const* argv, Options& o, std::string* error) {
  cmdline::Values v;
  if (!cmdline::parseArguments(exportProgram(), argc, argv, &v, error)) return Parsed::Bad;
  // Help and version are answered before the files and combinations are checked, so "vxexport
  // --help" needs no file. An argument the parser refuses still comes first and gives Bad.
  if (v.flag(kHelp)) return Parsed::Help;
  if (v.flag(kVersion)) return Parsed::Version;
  o.files = v.operands;
  if (v.has(kFormat)) parseFormat(v.text(kFormat), &o);
  if (v.has(kOutput)) o.output = v.text(kOutput);
  if (v.has(kCrs) && !parseCrs(v.text(kCrs), &o.crs, error)) return Parsed::Bad;
  // The present value is passed as the fallback, so an option not given leaves the default in o.
  o.cell = v.decimal(kCell, o.cell);
  o.radius = v.decimal(kRadius, o.radius);
  // An absent option reads as "idw", which the last branch below turns into InverseDistance.
  const std::string algorithm = v.text(kAlgorithm, "idw");
  o.algorithm = algorithm == "nearest"  ? GridAlgorithm::Nearest
                : algorithm == "linear" ? GridAlgorithm::Linear
                                        : GridAlgorithm::InverseDistance;
  o.channel = v.text(kChannel, o.channel);
  o.deleted = v.flag(kDeleted);
  o.maxGap = v.decimal(kMaxGap, o.maxGap);
  if (v.has(kFixQuality) && !qualities(v.text(kFixQuality), &o.fixQualities)) {
    *error = "--fix-quality takes fix qualities from 1 to 15 (1-5, 1,2,4-8), not '" +
             v.text(kFixQuality) + "'";
    return Parsed::Bad;
  }
  if (o.files.empty()) {
    *error = "no data file given";
    return Parsed::Bad;
  }
  // A cell of 0 can stand for "not given" because the table accepts only lengths above 0.
  if (o.format == Format::GeoTiff && o.cell == 0.0) {
    *error = "--format geotiff needs --cell LENGTH (the cell size, in the system's unit)";
    return Parsed::Bad;
  }
  // Only a system named on the command line is judged here and for the map below: "--crs wgs84" is
  // refused, while leaving out --crs passes both checks.
  if (o.format == Format::GeoTiff && o.crs.given && !o.crs.planar()) {
    *error = "--format geotiff grids in metres, not in degrees: use --crs utm, EPSG:N or local";
    return Parsed::Bad;
  }
  if (o.format == Format::Map && o.crs.given && !o.crs.planar()) {
    *error = "--format map draws in metres, not in degrees: use --crs utm, EPSG:N or local";
    return Parsed::Bad;
  }
  // Standard output is held as an empty name, so '-' is turned into that.
  if (o.output == "-") o.output.clear();
  return Parsed::Run;
}
