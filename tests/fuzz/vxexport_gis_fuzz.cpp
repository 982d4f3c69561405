// Arbitrary bytes as a data file through a run of vxexport-gis: what it does
// that vxexport hands it, our code on each path: coordinates projected
// through PROJ (the survey's UTM zone or an EPSG system) in every format of
// vxexport's own, the layers of the GeoPackage and of each kind of GDAL
// vector driver (as the layers writer sees the drivers: one layer a file,
// dBASE's short names, texts for dates, layers one after the other), and the
// grid and its GeoTIFF tiles by each algorithm. The run ends with a status
// of 0 or 1, says whether it failed, and leaves, when it has not, a whole
// GeoTIFF that GDAL opens and nothing beside it.
//
// What is GDAL's own cost of a file stays out of each input, so that an
// input takes well under a millisecond: the GeoTIFF is written in GDAL's
// memory (/vsimem/), the layers go through GDAL's Memory driver with the
// properties of the driver they stand for (a GeoPackage's schema alone is
// some 12 ms), and grids are small and cut in small tiles so that their
// tiles, partial and whole, are many.
//
// Input: a byte of flags (bit 0 deleted readings, bits 1-3 the gap between
// fixes, bits 4-5 the EPSG system, bit 7 the file given twice, as one
// survey), a byte for the run (the format and the system), a byte for the
// grid (bits 0-1 the algorithm, bits 2-4 the cell, bits 5-6 the tile), then
// the data file.
#include <cpl_vsi.h>
#include <gdal_priv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "export_run.h"
#include "fuzz_input.h"
#include "gis.h"
#include "options.h"

// Freed memory is held back from reuse for a shorter time than usual (64 MB
// in place of 256), and the allocations of GDAL, SQLite and PROJ (built
// without frame pointers) are traced a few frames deep: their stacks, each
// one of its own, would otherwise fill the sanitizer's store over a long
// run.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=64:malloc_context_size=8";
}

namespace {

constexpr char kDir[] = "/vsimem/fuzz";
// Grids of at most this many cells: a few tiles of the sizes below.
constexpr double kMostCells = 256;
constexpr long kTiles[4] = {16, 32, 64, kGeoTiffTile};
// Projected systems besides UTM: a national grid, the web's Mercator, a
// polar one (where many positions fall outside it).
constexpr int kEpsg[4] = {27700, 3857, 3413, 2056};

struct Run {
  Format format;
  CrsChoice::Kind system;
  VectorDriver layers;  // for Gpkg and Vector: through the Memory driver
  std::string extension;
};

// The kinds of vector driver, as the layers writer tells them apart: the
// first of GDAL's drivers of each kind, and the GeoPackage's.
std::vector<VectorDriver> driverKinds() {
  std::vector<VectorDriver> kinds;
  auto same = [](const VectorDriver& a, const VectorDriver& b) {
    return a.oneLayerAFile == b.oneLayerAFile && a.degreesOnly == b.degreesOnly &&
           a.shortNames == b.shortNames && a.dateTimes == b.dateTimes &&
           a.layersInTurn == b.layersInTurn;
  };
  GDALDriverManager* m = GetGDALDriverManager();
  for (int i = 0; i < m->GetDriverCount(); ++i) {
    VectorDriver d;
    std::string why;
    if (!findVectorDriver(m->GetDriver(i)->GetDescription(), &d, &why)) continue;
    bool known = false;
    for (const VectorDriver& k : kinds) known |= same(k, d);
    if (!known) kinds.push_back(d);
  }
  return kinds;
}

const std::vector<Run>& runs() {
  static const std::vector<Run> all = [] {
    std::vector<Run> r;
    const CrsChoice::Kind projected[] = {CrsChoice::Kind::Utm, CrsChoice::Kind::Epsg};
    for (Format f : {Format::Csv, Format::GeoJson, Format::Svg, Format::Xyz, Format::Map})
      for (CrsChoice::Kind k : projected) r.push_back({f, k, {}, ""});
    for (CrsChoice::Kind k : {CrsChoice::Kind::Utm, CrsChoice::Kind::Epsg, CrsChoice::Kind::Local})
      r.push_back({Format::GeoTiff, k, {}, "tif"});
    std::vector<VectorDriver> kinds = driverKinds();
    kinds.insert(kinds.begin(), geoPackageDriver());
    for (size_t i = 0; i < kinds.size(); ++i) {
      VectorDriver d = kinds[i];
      const std::string extension = d.extensions.empty() ? "dat" : d.extensions[0];
      d.name = "Memory";
      for (CrsChoice::Kind k : {CrsChoice::Kind::Wgs84, CrsChoice::Kind::Utm, CrsChoice::Kind::Epsg,
                                CrsChoice::Kind::Local})
        // vxexport refuses local coordinates for a format of degrees.
        if (!(d.degreesOnly && k == CrsChoice::Kind::Local))
          r.push_back({i == 0 ? Format::Gpkg : Format::Vector, k, d, extension});
    }
    return r;
  }();
  return all;
}

void removeAll() {
  VSIRmdirRecursive(kDir);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // One core: GDAL's gridding would start a thread for each of them.
  setenv("GDAL_NUM_THREADS", "1", 0);
  GDALAllRegister();
  runs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t flags = in.byte();
  const uint8_t which = in.byte();
  const uint8_t grid = in.byte();
  const std::string input = fuzzScratchDir() + "/FUZZ.R57";
  std::FILE* f = std::fopen(input.c_str(), "wb");
  if (!f) std::abort();
  const std::string file = in.rest();
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);

  static std::FILE* sink = std::fopen("/dev/null", "w");
  const Run& run = runs()[which % runs().size()];
  Options o;
  o.format = run.format;
  o.crs.kind = run.system;
  o.crs.given = true;
  o.crs.epsg = kEpsg[(flags >> 4) % 4];
  const int algorithm = grid % 4;
  o.algorithm = algorithm == 1   ? GridAlgorithm::Nearest
                : algorithm == 2 ? GridAlgorithm::Linear
                                 : GridAlgorithm::InverseDistance;
  o.cell = 1 << ((grid >> 2) % 8);  // 1 to 128 m
  o.deleted = flags & 1;
  o.maxGap = (flags >> 1) % 8;
  o.files = {input};
  if (flags & 0x80) o.files.push_back(input);

  GdalOutput out;
  if (!run.extension.empty()) out.path = std::string(kDir) + "/export." + run.extension;
  if (run.format != Format::GeoTiff && !out.path.empty()) out.layers = &run.layers;
  out.tile = kTiles[(grid >> 5) % 4];
  out.maxCells = kMostCells;
  bool failed = false;
  const int status = runExport(o, sink, sink, false, &failed, out);
  FUZZ_CHECK(status == 0 || status == 1);
  FUZZ_CHECK(!failed || status == 1);
  if (run.format == Format::GeoTiff && !failed) {
    // The GeoTIFF, whole, and nothing beside it.
    char** names = VSIReadDir(kDir);
    FUZZ_CHECK(CSLCount(names) == 1 && std::string(names[0]) == "export.tif");
    CSLDestroy(names);
    auto* ds = static_cast<GDALDataset*>(GDALOpen(out.path.c_str(), GA_ReadOnly));
    FUZZ_CHECK(ds != nullptr);
    FUZZ_CHECK(ds->GetRasterCount() >= 1);
    FUZZ_CHECK(1.0 * ds->GetRasterXSize() * ds->GetRasterYSize() <= kMostCells);
    GDALClose(ds);
  }
  removeAll();
  return 0;
}
