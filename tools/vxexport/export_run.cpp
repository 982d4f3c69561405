/*
 * Runs one export from the parsed options to the finished output. It opens the inputs and gathers
 * their channel columns, settles the coordinate system, then walks each file and passes its rows
 * through placing and, for planar systems, projection to the writer of the format. Grids and maps
 * collect their points first and are drawn after the last file. The order matters: columns and
 * system have to be final before the table and the writer are made. Problems with one file are
 * reported and remembered in the status, while others end the run through one clean-up path.
 */
#include "export_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "column_table.h"
#include "columns.h"
#include "coordinates.h"
#include "crs.h"
#include "csv_writer.h"
#include "file_walk.h"
#include "geojson_writer.h"
#include "gis.h"
#include "map_svg.h"
#include "positioned_records.h"
#include "survey_points.h"
#include "survey_spacing.h"
#include "survey_zone.h"
#include "svg_plot.h"
#include "xyz_writer.h"

namespace {

// One opened data file. Nothing closes f by itself: runExport does it, directly for a file it
// skips and through closeInputs() for the others. The source reads from f, and the walks are
// handed name.c_str(), so the list of inputs must not change once walking has begun.
struct Input {
  std::string name;
  std::FILE* f = nullptr;
  long size = 0;
  std::unique_ptr<StdioSource> source;
};

// Writes messages and a progress display to the same stream. The display rewrites one line without
// ending it, so say() has to clear it first or a message would start behind the percentage.
class Messages {
 public:
  Messages(std::FILE* f, bool progress) : f_(f), progress_(progress) {}
  void say(const std::string& file, const std::string& what) {
    clearProgress();
    std::fprintf(f_, "vxexport: %s: %s\n", file.c_str(), what.c_str());
  }
  void progress(const std::string& file, long pos, long size) {
    // Files under 8 MiB show no progress, which also keeps a size of zero out of the division
    // below.
    if (!progress_ || size < (8L << 20)) return;
    std::fprintf(f_, "\rvxexport: %s: %3ld%%", file.c_str(), pos * 100 / size);
    std::fflush(f_);
    shown_ = true;
  }
  void clearProgress() {
    if (!shown_) return;
    // Back to the start of the line, then the terminal's sequence that erases to its end.
    std::fprintf(f_, "\r\033[K");
    shown_ = false;
  }

 private:
  std::FILE* f_;
  bool progress_;
  bool shown_ = false;
};

std::string plural(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Says nothing when no sentence was left unused. Otherwise the counts that are not zero are joined
// with commas, as in "GPS: 120 fixes used; not used: 3 without a fix, 1 of fix quality 6
// (estimated) (--fix-quality)".
void gpsSummary(Messages& m, const std::string& file, const GpsCounts& g) {
  if (g.notUsed() == 0) return;
  std::string s = "GPS: " + plural(g.used, "fix", "fixes") + " used; not used: ";
  std::vector<std::string> parts;
  if (g.badChecksum) parts.push_back(std::to_string(g.badChecksum) + " with a wrong checksum");
  if (g.noChecksum) parts.push_back(std::to_string(g.noChecksum) + " without a checksum");
  if (g.noFix) parts.push_back(std::to_string(g.noFix) + " without a fix");
  if (g.fragments)
    parts.push_back(plural(g.fragments, "piece", "pieces") + " left over from overwritten groups");
  if (g.unstamped) parts.push_back(std::to_string(g.unstamped) + " without a time stamp");
  if (g.other) parts.push_back(plural(g.other, "sentence", "sentences") + " other than GGA");
  // Nine of the sixteen entries have names and the rest are null, so the loop tests the pointer
  // and prints qualities 9 to 15 as a number alone.
  static const char* const kQualityNames[kQualities] = {
      "", "GPS", "DGPS", "PPS", "RTK fixed", "RTK float", "estimated", "manual input", "simulator"};
  for (int q = 1; q < kQualities; ++q)
    if (g.notAccepted[q] > 0)
      parts.push_back(std::to_string(g.notAccepted[q]) + " of fix quality " + std::to_string(q) +
                      (kQualityNames[q] ? std::string(" (") + kQualityNames[q] + ")" : "") +
                      " (--fix-quality)");
  for (size_t i = 0; i < parts.size(); ++i) s += (i ? ", " : "") + parts[i];
  m.say(file, s);
}

// "UTM zone 32N (EPSG:32632)".
std::string zoneName(int epsg) {
  // 32632 splits into 326, north, and zone 32; 32719 into 327, south, and zone 19. This reading
  // holds for WGS 84 UTM codes and no others.
  return "UTM zone " + std::to_string(epsg % 100) + (epsg / 100 == 326 ? "N" : "S") +
         " (EPSG:" + std::to_string(epsg) + ")";
}

// Standard input or another stream (a pipe, a device), kept in an unnamed
// file: a file is walked more than once.
std::FILE* copyOfInput(std::FILE* in) {
  // The temporary file disappears when it is closed, so the caller's fclose is all the clean-up it
  // needs. The stream passed in stays open and remains the caller's.
  std::FILE* f = std::tmpfile();
  if (!f) return nullptr;
  if (!copyStream(in, f)) {
    std::fclose(f);
    return nullptr;
  }
  // A stream that was written needs repositioning before it can be read.
  std::rewind(f);
  return f;
}

// The system the rows are placed in, settled before the first row: the
// UTM zone is that of the survey's centre, and a grid or a map without GPS
// is drawn in local coordinates.
struct System {
  // A copy of the option, because the kind and the EPSG code may be settled later from the fixes.
  CrsChoice crs;
  std::unique_ptr<Projection> proj;
  std::string text;  // for the XYZ header
  int epsg = 0;      // for GDAL: 4326, the projected system's, or 0 (local)
};

}  // namespace

// Returns 0, 1 for trouble with the data or the output, or 2 for a mistake in the command. *failed
// is separate: it tells that the export is incomplete or not what was asked for. Damaged records
// or positions PROJ cannot transform give status 1 without setting it, since the rest is still
// written.
int runExport(const Options& o, std::FILE* out, std::FILE* messages, bool progress, bool* failed,
              const GdalOutput& gdal) {
  const std::string& gdalPath = gdal.path;
  *failed = false;
  Messages msg(messages, progress);
  int status = 0;
  std::vector<Input> inputs;
  ChannelColumns cols;
  auto closeInputs = [&] {
    for (Input& in : inputs) std::fclose(in.f);
    inputs.clear();
  };
  // The early returns go through here, so that the inputs are closed and *failed is set whichever
  // step gives up.
  auto abandon = [&](int code) {
    closeInputs();
    *failed = true;
    return code;
  };
  for (const std::string& name : o.files) {
    Input in;
    in.name = name;
    if (name == "-") {
      // Changes the name used in messages; the test further down still looks at the "-" of the
      // command.
      in.name = "standard input";
      in.f = copyOfInput(stdin);
    } else {
      in.f = std::fopen(name.c_str(), "rb");
    }
    if (!in.f) {
      msg.say(in.name, std::string("cannot open: ") + std::strerror(errno));
      // One file that cannot be opened does not stop the others from being exported.
      status = 1;
      *failed = true;
      continue;
    }
    struct stat st {};
    // On POSIX systems a directory may open for reading and fail at the first read, so it is
    // looked for here.
    if (::fstat(::fileno(in.f), &st) == 0 && S_ISDIR(st.st_mode)) {
      msg.say(name, "is a directory, not a data file");
      std::fclose(in.f);
      status = 1;
      *failed = true;
      continue;
    }
    // Standard input has been copied already. If fstat failed, the zeroed st does not count as a
    // regular file either, and the input is copied too.
    if (name != "-" && !S_ISREG(st.st_mode)) {
      // A pipe (vxexport <(...)) or a device: read once, as standard input is.
      std::FILE* copy = copyOfInput(in.f);
      // Saved before fclose, which may change errno.
      const int error = errno;
      std::fclose(in.f);
      in.f = copy;
      if (!in.f) {
        msg.say(in.name, std::string("cannot read: ") + std::strerror(error ? error : EIO));
        status = 1;
        *failed = true;
        continue;
      }
    }
    std::fseek(in.f, 0, SEEK_END);
    in.size = std::ftell(in.f);
    in.source = std::make_unique<StdioSource>(in.f);
    // The columns are the union over the files' models. All models have to be in before the
    // ColumnTable is made, as it takes the names once. A file whose model is not found adds no
    // columns.
    if (const MeterModel* m = fileModel(*in.source)) cols.add(*m);
    inputs.push_back(std::move(in));
  }
  // A channel the files do not have is a mistake in the command, whatever
  // the format.
  if (!o.channel.empty() && !inputs.empty() &&
      std::find(cols.names().begin(), cols.names().end(), o.channel) == cols.names().end()) {
    std::string known;
    for (const std::string& n : cols.names()) known += (known.empty() ? "" : ", ") + n;
    msg.say("--channel", "no channel '" + o.channel + "' in these files (" + known + ")");
    return abandon(2);
  }

  // The coordinate system.
  System sys;
  sys.crs = o.crs;
  // These two formats choose a system themselves when --crs is not given: UTM if any file has a
  // fix, local coordinates if none has.
  const bool metres = o.format == Format::GeoTiff || o.format == Format::Map;
  // Runs parallel to inputs, one extent per file. It is filled when UTM is asked for or may be
  // chosen, and read under UTM alone.
  std::vector<FixExtent> fixes(inputs.size());
  FixExtent survey;
  if (sys.crs.kind == CrsChoice::Kind::Utm || (metres && !sys.crs.given)) {
    for (size_t i = 0; i < inputs.size(); ++i) {
      fixes[i] = fileFixes(*inputs[i].source, o.fixQualities);
      survey.add(fixes[i]);
    }
    if (!sys.crs.given) sys.crs.kind = survey.any ? CrsChoice::Kind::Utm : CrsChoice::Kind::Local;
    // UTM can remain here without a fix if the command asked for it, and then the run is refused
    // instead of falling back to local coordinates.
    if (!survey.any && sys.crs.kind == CrsChoice::Kind::Utm) {
      for (const Input& in : inputs)
        msg.say(in.name, "no GPS fix, so no UTM zone to place the survey in (try --crs local)");
      return abandon(1);
    }
    if (!survey.any && !inputs.empty())
      msg.say(o.files.size() == 1 ? inputs[0].name : "the survey",
              "no GPS fix: drawn in local coordinates from line and station (--crs local)");
  }
  if (sys.crs.kind == CrsChoice::Kind::Utm) {
    // One zone for all files together, taken from the joint extent and not from the first file.
    sys.crs.epsg = surveyZone(survey);
    // One zone holds the survey: files far outside it are named, files
    // too far apart for it refused.
    bool tooFar = false;
    std::string where;
    for (size_t i = 0; i < inputs.size(); ++i) {
      if (!fixes[i].any) continue;
      const int own = surveyZone(fixes[i]);
      const double outside = degreesOutside(sys.crs.epsg, fixes[i]);
      // Gathered over all files before anything is refused, so that the message can list each file
      // with its own zone. Between the warning and the limit a file is named and still exported.
      tooFar |= outside > kOutsideZoneLimit;
      where += (where.empty() ? "" : ", ") + inputs[i].name + " in " + zoneName(own);
      if (outside > kOutsideZoneWarning && outside <= kOutsideZoneLimit) {
        char d[32];
        std::snprintf(d, sizeof d, "%.1f", outside);
        msg.say(inputs[i].name, std::string("fixes up to ") + d + " degrees of longitude outside " +
                                    zoneName(sys.crs.epsg) +
                                    ", the zone of the survey's centre: its distances there are "
                                    "stretched (its own zone is EPSG:" +
                                    std::to_string(own) + ")");
      }
    }
    if (tooFar) {
      msg.say(o.files.size() == 1 ? inputs[0].name : "the survey",
              "too wide for one UTM zone (" + where +
                  "): export the files apart, each with its --crs EPSG:N");
      return abandon(1);
    }
  }
  if (sys.crs.kind == CrsChoice::Kind::Utm || sys.crs.kind == CrsChoice::Kind::Epsg) {
    std::string why;
    // A system that cannot be opened counts as a mistake in the command, hence the code 2.
    sys.proj = openProjection(sys.crs.epsg, &why);
    if (!sys.proj) {
      msg.say("--crs", why);
      return abandon(2);
    }
    sys.epsg = sys.crs.epsg;
    sys.text = sys.proj->name() + " (EPSG:" + std::to_string(sys.epsg) + ")";
  } else if (sys.crs.kind == CrsChoice::Kind::Local) {
    sys.text = "local coordinates from line name and station";
  } else {
    sys.epsg = 4326;
    sys.text = "WGS 84 (EPSG:4326)";
  }
  // A file without a fix has no place in the UTM zone: the export is not
  // what was asked for.
  if (sys.crs.kind == CrsChoice::Kind::Utm)
    for (size_t i = 0; i < inputs.size(); ++i)
      if (!fixes[i].any) {
        msg.say(inputs[i].name, "no GPS fix, so no easting and northing (try --crs local)");
        status = 1;
        *failed = true;
      }

  // out may be null, and stderr then gives Output a stream to hold. The GeoTIFF and the layer
  // formats write to gdalPath themselves.
  Output output(out ? out : stderr);
  // Walks one file into a sink. A file may be walked more than once, and report is set for the one
  // walk that may speak, so damage and errors are said once. Walks without it leave the status
  // alone but still set *failed on an error.
  auto walkOne = [&](Input& in, WalkSink& sink, bool report, bool gps, FileCounts& counts) {
    WalkOptions wo;
    wo.deleted = o.deleted;
    wo.gps = gps;
    wo.fixQualities = o.fixQualities;
    // Once the output has failed, reading on would be wasted, so the walk is told to stop.
    wo.stop = [&] { return output.failed(); };
    if (report) {
      wo.damaged = [&](const std::string& what) { msg.say(in.name, what); };
      wo.progress = [&](long pos) { msg.progress(in.name, pos, in.size); };
    }
    std::string error;
    // Cleared so that a value left from an earlier call is not reported as this file's read error.
    errno = 0;
    bool ok = walkFile(*in.source, in.name.c_str(), wo, sink, counts, &error);
    if (report) msg.clearProgress();
    // ferror tells a read error from the true end of the file, even where the walk itself reported
    // success.
    if (ok && std::ferror(in.f)) {
      ok = false;
      error = std::string("cannot read: ") + std::strerror(errno ? errno : EIO);
    }
    if (!ok && report) msg.say(in.name, error);
    if (report && (!ok || counts.damaged > 0)) status = 1;
    if (!ok) *failed = true;
    return ok;
  };

  if (o.format == Format::Svg) {
    std::vector<PlotInput> plot;
    // Each input becomes a callback that plotSvg can run when it needs the rows. p is copied into
    // it because the callback outlives the turn of the loop. The plot is walked without GPS.
    for (Input& in : inputs)
      plot.push_back({in.name.c_str(), [&, p = &in](WalkSink& sink, bool first) {
                        FileCounts counts;
                        walkOne(*p, sink, first, false, counts);
                      }});
    plotSvg(plot, cols, output);
  } else {
    ColumnTable table(cols, sys.crs.kind == CrsChoice::Kind::Local ? PlanarColumns::LocalXY
                            : sys.crs.planar()                     ? PlanarColumns::EastingNorthing
                                                                   : PlanarColumns::None);
    // Plain pointers to the object that writer owns, kept because finish() is not part of RowSink.
    // They stay null for the other formats.
    GeoJsonWriter* geo = nullptr;
    FileSink* gpkg = nullptr;
    std::unique_ptr<SurveyPoints> points;
    std::unique_ptr<RowSink> writer;
    std::vector<std::string> names;
    for (const Input& in : inputs) names.push_back(in.name);
    switch (o.format) {
      case Format::Csv:
        writer.reset(new CsvWriter(output, table));
        break;
      case Format::GeoJson:
        writer.reset(geo = new GeoJsonWriter(output, table));
        break;
      case Format::Xyz: {
        // A first walk for the channels that have values and the first day.
        XyzSurvey survey(cols);
        // Adapts the survey to the sink the walk expects. This walk is silent and without GPS; the
        // main walk below reports on the same files.
        struct Scan : WalkSink {
          explicit Scan(XyzSurvey& s) : survey(s) {}
          void row(const Row& r) override { survey.row(r); }
          XyzSurvey& survey;
        } scan(survey);
        for (Input& in : inputs) {
          FileCounts counts;
          walkOne(in, scan, false, false, counts);
        }
        writer.reset(new XyzWriter(output, table, sys.crs.kind, sys.text, names, survey));
        break;
      }
      case Format::Gpkg:
      case Format::Vector: {
        std::string why;
        // A layer driver passed in by the caller comes first. Without one, Gpkg uses the
        // GeoPackage driver and Vector looks up the one named in the options.
        VectorDriver driver = gdal.layers ? *gdal.layers : geoPackageDriver();
        if (!gdal.layers && o.format == Format::Vector &&
            !findVectorDriver(o.driver, &driver, &why)) {
          msg.say("-f", why);
          return abandon(2);
        }
        // The extension: all after the first point of the file's name.
        const std::string name = gdalPath.substr(gdalPath.rfind('/') + 1);
        // "survey.gpkg.zip" gives "gpkg.zip". Without a point, find returns npos, adding 1 wraps
        // to 0, and the whole name is taken; the search for '/' above relies on the same wrap.
        const std::string extension = name.substr(name.find('.') + 1);
        std::unique_ptr<FileSink> file =
            makeLayers(driver, table, sys.crs.kind, sys.epsg, gdalPath, extension, &why);
        if (!file) {
          msg.say(o.output.empty() ? "standard output" : o.output, why);
          return abandon(1);
        }
        // Ownership moves first, so the pointer is taken from writer and not from file, which is
        // empty by now.
        writer = std::move(file);
        gpkg = static_cast<FileSink*>(writer.get());
        break;
      }
      default: {
        // The grid and the map need all points at once, so the rows are collected here and drawn
        // after the loop.
        points = std::make_unique<SurveyPoints>(cols);
        long records = 0;  // no more readings than records
        for (const Input& in : inputs) records += in.size / kRecordLength;
        points->reserve(static_cast<size_t>(records));
        break;
      }
    }
    // The switch sets either writer or points, so one of them is there to take the rows.
    RowSink& sink = writer ? *writer : *points;
    Coordinates coords(sys.crs, sys.proj.get(), sink);
    const bool planar = sys.crs.planar();
    PositionRules rules;
    // Seconds to hundredths, rounded by the added half: 0.29 * 100 falls just below 29 in binary
    // and would be cut to 28.
    rules.maxGap = static_cast<LoggerTime>(o.maxGap * 100.0 + 0.5);
    for (Input& in : inputs) {
      // Made anew for each file, so its counts and any state are that file's alone. With a planar
      // system the rows go from here through coords to the sink, otherwise straight to the sink.
      PlacedRows placed(rules, planar ? static_cast<RowSink&>(coords) : sink);
      FileCounts counts;
      coords.nextFile();
      walkOne(in, placed, true, true, counts);
      // Ends the file's rows, and so comes before the counts below are read.
      placed.finish();
      if (output.failed()) break;
      gpsSummary(msg, in.name, counts.gps);
      // A line name that is not a number ends the whole run, not just this file, as x and y are
      // built from it.
      if (coords.badLine) {
        msg.say(in.name, coords.badLineText);
        return abandon(1);
      }
      // GeoJSON mentions rows without a position in any case, the other formats when the file had
      // its GPS on.
      if (!planar && placed.unplaced > 0 && (geo || counts.gpsOn))
        msg.say(in.name, std::to_string(placed.unplaced) + " of " +
                             plural(placed.rows, "row has", "rows have") + " no position" +
                             (geo ? " (a null geometry in the GeoJSON)" : ""));
      if (coords.failed > 0) {
        msg.say(in.name, plural(coords.failed, "position", "positions") +
                             " that PROJ cannot transform to " + sys.proj->name() +
                             "; those rows have no easting and northing");
        status = 1;
      }
      // Positions PROJ refused are among those without coordinates and have their own message.
      // With 10 without and 3 failed, 7 are left to report here.
      const long unplaced = coords.without - coords.failed;
      // The offset of in within inputs is its index in fixes. Files without any fix were named
      // before the walk and are not named again.
      const bool noFix = sys.crs.kind == CrsChoice::Kind::Utm && !fixes[&in - inputs.data()].any;
      if (planar && unplaced > 0 && !noFix)
        msg.say(in.name, std::to_string(unplaced) + " of " +
                             plural(coords.rows, "row has", "rows have") +
                             (sys.crs.kind == CrsChoice::Kind::Local
                                  ? " no x and y (no line name or walking direction)"
                                  : " no position, so no easting and northing"));
    }
    if (output.failed()) {
      // Said when it happened: the rest of the input is not read.
      msg.say(o.output.empty() ? "standard output" : o.output,
              std::string("cannot write: ") + std::strerror(output.error()));
      return abandon(1);
    }
    // The closing part is written once all rows are through and the output is known not to have
    // failed so far.
    if (geo) geo->finish();
    std::string why;
    if (gpkg && !gpkg->finish(&why)) {
      msg.say(o.output.empty() ? "standard output" : o.output, why);
      return abandon(1);
    }
    if (points && o.format == Format::GeoTiff) {
      GridRequest req;
      req.cell = o.cell;
      req.algorithm = o.algorithm;
      // The spacing, where the radius or the triangulation's tiles need it.
      const bool linear = o.algorithm == GridAlgorithm::Linear;
      // Worked out when no radius was given or the method is linear; otherwise a default spacing
      // stands in and the radius from the options is used.
      const SurveySpacing spacing =
          o.radius <= 0 || linear ? surveySpacing(*points) : SurveySpacing();
      req.radius = o.radius > 0 ? o.radius : defaultRadius(spacing, o.cell);
      if (o.radius <= 0)
        msg.say("--radius",
                radiusText(req.radius, spacing, o.cell, sys.proj ? sys.proj->unit() : "m"));
      // Triangles between lines span a line spacing or two.
      req.overlap = std::max(4.0 * spacing.lines, 16.0 * o.cell);
      req.epsg = sys.crs.kind == CrsChoice::Kind::Local ? 0 : sys.epsg;
      // Zero or less leaves GridRequest's own default in place, here and for maxCells.
      if (gdal.tile > 0) req.tile = gdal.tile;
      if (gdal.maxCells > 0) req.maxCells = gdal.maxCells;
      if (!writeGeoTiff(*points, cols, req, gdalPath, &why)) {
        msg.say(o.output.empty() ? "standard output" : o.output, why);
        return abandon(1);
      }
    }
    if (points && o.format == Format::Map) {
      MapRequest req;
      req.channel = o.channel;
      req.system = sys.text;
      req.local = sys.crs.kind == CrsChoice::Kind::Local;
      if (sys.proj) req.unit = sys.proj->unit();
      if (!drawMap(*points, cols, req, output, &why)) {
        msg.say(o.channel.empty() ? "map" : "--channel", why);
        // With a channel named on the command line the failure counts as a mistake in the command,
        // otherwise as a matter of the data.
        return abandon(o.channel.empty() ? 1 : 2);
      }
    }
  }
  closeInputs();
  // Buffered bytes may fail to be written as late as this, for example on a full disk, so success
  // is not settled before the flush.
  if (!output.flush()) {
    *failed = true;
    msg.say(o.output.empty() ? "standard output" : o.output,
            std::string("cannot write: ") + std::strerror(output.error()));
    return 1;
  }
  // May still be 1 with the output complete on disk, when a file was skipped, damaged or partly
  // without coordinates.
  return status;
}
