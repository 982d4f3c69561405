// Arbitrary bytes as a data file through a whole run of vxexport, in every
// format, with and without deleted readings: it ends with a status of 0 or 1,
// never reads past the file, and writes whole output.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "export_run.h"
#include "fuzz_input.h"
#include "options.h"

namespace {

const std::string& inputPath() {
  static const std::string path = [] {
    char tmpl[] = "/tmp/fieldlogger-fuzz-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    if (!made) std::abort();
    static const std::string keep = made;
    std::atexit([] { std::filesystem::remove_all(keep); });
    return std::string(made) + "/FUZZ.R57";
  }();
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  std::FILE* f = std::fopen(inputPath().c_str(), "wb");
  if (!f) std::abort();
  if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);

  static std::FILE* sink = std::fopen("/dev/null", "w");
  const Format formats[] = {Format::Csv, Format::GeoJson, Format::Svg};
  for (Format format : formats) {
    Options o;
    o.format = format;
    o.deleted = flags & 1;
    o.maxGap = (flags >> 1) % 8;
    o.files = {inputPath()};
    if (flags & 0x80) o.files.push_back(inputPath());  // the same file twice: one survey
    bool outputFailed = false;
    const int status = runExport(o, sink, sink, false, &outputFailed);
    FUZZ_CHECK(status == 0 || status == 1);
    FUZZ_CHECK(!outputFailed);
  }
  return 0;
}
