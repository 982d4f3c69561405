#include "export_run.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "column_table.h"
#include "columns.h"
#include "csv_writer.h"
#include "file_walk.h"
#include "geojson_writer.h"
#include "positions.h"
#include "svg_plot.h"

namespace {

struct Input {
  std::string name;
  std::FILE* f = nullptr;
  long size = 0;
  std::unique_ptr<StdioSource> source;
};

// Rows through the positions, counted on their way out.
class Placed : public WalkSink {
 public:
  Placed(LoggerTime maxGap, RowSink& out)
      : forward_(this), positions_(maxGap, forward_), out_(out) {}
  void row(const Row& r) override { positions_.row(r); }
  void fix(const Fix& f) override { positions_.fix(f); }
  void clock(LoggerTime t) override { positions_.clock(t); }
  void finish() { positions_.finish(); }
  long rows = 0, unplaced = 0;

 private:
  struct Forward : RowSink {
    explicit Forward(Placed* p) : placed(p) {}
    void row(const Row& r) override {
      ++placed->rows;
      if (r.position.how == Position::How::None) ++placed->unplaced;
      placed->out_.row(r);
    }
    Placed* placed;
  };
  Forward forward_;
  Positioner positions_;
  RowSink& out_;
};

class Messages {
 public:
  Messages(std::FILE* f, bool progress) : f_(f), progress_(progress) {}
  void say(const std::string& file, const std::string& what) {
    clearProgress();
    std::fprintf(f_, "vxexport: %s: %s\n", file.c_str(), what.c_str());
  }
  void progress(const std::string& file, long pos, long size) {
    if (!progress_ || size < (8L << 20)) return;
    std::fprintf(f_, "\rvxexport: %s: %3ld%%", file.c_str(), pos * 100 / size);
    std::fflush(f_);
    shown_ = true;
  }
  void clearProgress() {
    if (!shown_) return;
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
  for (size_t i = 0; i < parts.size(); ++i) s += (i ? ", " : "") + parts[i];
  m.say(file, s);
}

}  // namespace

int runExport(const Options& o, std::FILE* out, std::FILE* messages, bool progress, bool* failed) {
  *failed = false;
  Messages msg(messages, progress);
  int status = 0;
  std::vector<Input> inputs;
  ChannelColumns cols;
  for (const std::string& name : o.files) {
    Input in;
    in.name = name;
    in.f = std::fopen(name.c_str(), "rb");
    if (!in.f) {
      msg.say(name, std::string("cannot open: ") + std::strerror(errno));
      status = 1;
      *failed = true;
      continue;
    }
    struct stat st {};
    if (::fstat(::fileno(in.f), &st) == 0 && S_ISDIR(st.st_mode)) {
      msg.say(name, "is a directory, not a data file");
      std::fclose(in.f);
      status = 1;
      *failed = true;
      continue;
    }
    std::fseek(in.f, 0, SEEK_END);
    in.size = std::ftell(in.f);
    in.source = std::make_unique<StdioSource>(in.f);
    if (const MeterModel* m = fileModel(*in.source)) cols.add(*m);
    inputs.push_back(std::move(in));
  }

  Output output(out);
  auto walkOne = [&](Input& in, WalkSink& sink, bool report, bool gps, FileCounts& counts) {
    WalkOptions wo;
    wo.deleted = o.deleted;
    wo.gps = gps;
    if (report) {
      wo.damaged = [&](const std::string& what) { msg.say(in.name, what); };
      wo.progress = [&](long pos) { msg.progress(in.name, pos, in.size); };
    }
    std::string error;
    errno = 0;
    bool ok = walkFile(*in.source, in.name.c_str(), wo, sink, counts, &error);
    if (report) msg.clearProgress();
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
    std::vector<int> units;
    for (Input& in : inputs) {
      plot.push_back({in.name.c_str(), [&, p = &in](WalkSink& sink, bool first) {
                        FileCounts counts;
                        walkOne(*p, sink, first, false, counts);
                      }});
      // The unit of the stations, from the identification record.
      RecordReader reader(*in.source);
      Item item;
      units.push_back(reader.next(item) && item.kind == ItemKind::Identification
                          ? item.identification.unitType
                          : 0);
    }
    plotSvg(plot, cols, units, output);
  } else {
    ColumnTable table(cols);
    GeoJsonWriter* geo = nullptr;
    std::unique_ptr<RowSink> writer;
    if (o.format == Format::Csv)
      writer = std::make_unique<CsvWriter>(output, table);
    else
      writer.reset(geo = new GeoJsonWriter(output, table));
    const LoggerTime maxGap = static_cast<LoggerTime>(o.maxGap * 100.0 + 0.5);
    for (Input& in : inputs) {
      Placed placed(maxGap, *writer);
      FileCounts counts;
      walkOne(in, placed, true, true, counts);
      placed.finish();
      gpsSummary(msg, in.name, counts.gps);
      if (placed.unplaced > 0 && (geo || counts.gpsOn))
        msg.say(in.name, std::to_string(placed.unplaced) + " of " +
                             plural(placed.rows, "row has", "rows have") + " no position" +
                             (geo ? " and are left out of the GeoJSON" : ""));
      if (output.failed()) break;
    }
    if (geo) geo->finish();
  }
  for (Input& in : inputs) std::fclose(in.f);
  if (!output.flush()) {
    *failed = true;
    msg.say(o.output.empty() ? "standard output" : o.output,
            std::string("cannot write: ") + std::strerror(errno));
    return 1;
  }
  return status;
}
