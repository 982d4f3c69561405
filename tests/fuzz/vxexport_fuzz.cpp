// Arbitrary bytes as a data file through a whole run of vxexport with -o: it
// ends with a status of 0 or 1 and leaves either a whole output or none,
// never the temporary file beside it: what vxexport does itself (every
// format of ours, in WGS 84 and local metres). What it hands to vxexport-gis
// has a target of its own (vxexport_gis_fuzz.cpp).
// Input: a byte of flags (bit 0 deleted readings, bits 1-3 the gap between
// fixes, bit 7 the file given twice, as one survey), a byte for the format
// and coordinates (and the grid's cell and method), then the data file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "gis.h"
#include "gis_request.h"
#include "options.h"
#include "output_file.h"

namespace {

struct Choice {
  Format format;
  CrsChoice::Kind system;
};

// The formats and systems of this program's runs.
const std::vector<Choice>& choices() {
  static const std::vector<Choice> all = [] {
    std::vector<Choice> c;
    for (Format f : {Format::Csv, Format::GeoJson, Format::Svg, Format::Xyz, Format::Gpkg,
                     Format::GeoTiff, Format::Map})
      for (CrsChoice::Kind k :
           {CrsChoice::Kind::Wgs84, CrsChoice::Kind::Utm, CrsChoice::Kind::Local}) {
        Options o;
        o.format = f;
        o.crs.kind = k;
        o.crs.given = true;
        if (!gisRequest(o)) c.push_back({f, k});
      }
    return c;
  }();
  return all;
}

size_t entries(const std::string& dir) {
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    (void)e;
    ++n;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t flags = in.byte();
  const uint8_t shape = in.byte();
  const std::string input = fuzzScratchDir() + "/FUZZ.R57";
  const std::string output = fuzzScratchDir() + "/out";
  std::FILE* f = std::fopen(input.c_str(), "wb");
  if (!f) std::abort();
  const std::string file = in.rest();
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  std::filesystem::remove(output);

  static std::FILE* sink = std::fopen("/dev/null", "w");
  const size_t n = choices().size();
  const Choice& choice = choices()[(shape & 0x7F) % n];
  Options o;
  o.format = choice.format;
  o.crs.kind = choice.system;
  o.crs.given = true;
  o.cell =
      1000.0 * (1 << (((shape & 0x7F) / n) % 4));  // coarse: a survey's extent is anything here
  o.algorithm = (shape & 0x80) ? GridAlgorithm::Nearest : GridAlgorithm::InverseDistance;
  o.deleted = flags & 1;
  o.maxGap = (flags >> 1) % 8;
  o.files = {input};
  if (flags & 0x80) o.files.push_back(input);
  o.output = output;
  const int status = exportToOutput(o, sink, false);
  FUZZ_CHECK(status == 0 || status == 1);
  // The input, and the output when the run wrote one: nothing else.
  FUZZ_CHECK(entries(fuzzScratchDir()) == (std::filesystem::exists(output) ? 2u : 1u));
  return 0;
}
