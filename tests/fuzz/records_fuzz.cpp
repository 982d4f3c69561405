// Arbitrary bytes as a data file: the record reader goes through all of it
// without reading past the end, and the station cursor that the file viewer
// steps with gives every reading and station record the same station
// whichever way the viewer came to it.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "records/record_layout.h"
#include "records/record_reader.h"
#include "records/station_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The file in a block of exactly its size, so any read past it is caught.
  auto file = std::make_unique<char[]>(size ? size : 1);
  if (size) std::memcpy(file.get(), data, size);
  BufferSource source(file.get(), size);

  RecordReader reader(source);
  Item item;
  long last = -1;
  long torn = -1;  // where the reader found a GPS group cut short
  std::vector<long> positions;
  size_t items = 0;
  while (reader.next(item)) {
    FUZZ_CHECK(item.pos > last);  // always forward
    FUZZ_CHECK(item.pos >= 0 && static_cast<size_t>(item.pos) < size);
    FUZZ_CHECK(item.records >= 1);
    last = item.pos;
    FUZZ_CHECK(++items <= size);
    if (item.kind == ItemKind::Damaged) FUZZ_CHECK(!item.problem.empty());
    if (item.kind == ItemKind::Damaged && item.problem.find("GPS group") != std::string::npos)
      torn = item.pos;
  }
  FUZZ_CHECK(reader.position() >= 0 &&
             static_cast<size_t>(reader.position()) <= size + kRecordLength);
  // The screens that read a file by position see the same end as the reader.
  const FileTail tail = fileTail(source, static_cast<long>(size));
  FUZZ_CHECK(tail.tornGroupPos == torn);
  FUZZ_CHECK(tail.wholeEnd + tail.partialBytes == static_cast<long>(size));

  // The viewer steps whole records from the start of the file and shows the
  // station of readings and station records: those, in a scrambled order,
  // against a fresh walk to each.
  char rec[kRecordLength];
  for (long p = 0; readRecord(source, p, rec); p += kRecordLength) {
    const RecordKind kind = recordKind(rec[0]);
    if (kind == RecordKind::Reading || kind == RecordKind::Station) positions.push_back(p);
  }
  if (positions.empty()) return 0;
  StationCursor scrambled(source);
  const size_t n = positions.size();
  for (size_t k = 0; k < n && k < 64; ++k) {
    const long pos = positions[(static_cast<size_t>(data[k % size]) * 7919u + k * 31u) % n];
    double a = 0.0, b = 0.0;
    StationCursor fresh(source);
    const bool ka = scrambled.stationAt(pos, &a);
    const bool kb = fresh.stationAt(pos, &b);
    FUZZ_CHECK(ka == kb);
    if (ka) FUZZ_CHECK((a == b) || (a != a && b != b));  // equal, or both not a number
  }
  for (size_t k = 0; k < n && k < 16; ++k) (void)readRecord(source, positions[n - 1 - k], rec);
  return 0;
}
