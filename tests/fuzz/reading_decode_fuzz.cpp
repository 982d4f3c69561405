// Arbitrary bytes through the reading decoder of every meter model: a
// reading string may come from a damaged data file or a wrong device on the
// port. The first byte chooses the model, the second the survey settings the
// decoder reads; the rest, up to its first NUL, is the string, in a block of
// exactly its size so that any read past the terminator is caught.
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/model.h"
#include "core/reading_decode.h"
#include "fuzz_input.h"

namespace {
bool knownGain(int g) {
  return g == 3 || g == 10 || g == 30 || g == 100 || g == 300 || g == 1000 || g == 10000;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const MeterModel& m = allModels()[data[0] % kModelCount];
  const int component = data[1] % 3;
  const int16_t modeSav = static_cast<int16_t>((data[1] / 3) % 3);
  const int16_t manualBefore = static_cast<int16_t>((data[1] / 9) % 3 - 1);
  data += 2;
  size -= 2;
  size_t len = 0;
  while (len < size && data[len]) ++len;
  auto rr = std::make_unique<char[]>(len + 1);
  std::memcpy(rr.get(), data, len);
  rr[len] = 0;

  const DecodedReading d = decodeReading(rr.get(), m, {component, modeSav == 2}, -5);
  FUZZ_CHECK(d.dip == 'V' || d.dip == 'H');
  FUZZ_CHECK(d.mkr == 'N' || (d.mkr == 'M' && modeSav != 2));
  FUZZ_CHECK(knownGain(d.gain));
  FUZZ_CHECK(d.compcurr == -5 || ((d.compcurr == 1 || d.compcurr == 2) && m.setsComponent));
  int filled = 0;
  for (int i = 0; i < 6; ++i) {
    FUZZ_CHECK(d.ncivh[i] == 0 || d.ncivh[i] == 1);
    if (!d.ncivh[i]) FUZZ_CHECK(d.civh[i] == 0.0f);
    if (d.ncivh[i]) FUZZ_CHECK(m.channels[i].quantity != nullptr);
    filled += d.ncivh[i];
  }
  FUZZ_CHECK(filled >= 1 && filled <= 2);

  const bool good = goodReadingString(rr.get(), static_cast<int>(len), m);
  // A good string is long enough, leads with "T" and holds number fields.
  if (good)
    FUZZ_CHECK(static_cast<int>(len) >= m.stringLength && rr[0] == 'T' &&
               readingFieldsValid(rr.get(), m));
  const int16_t manual = triggerState(rr.get(), manualBefore, modeSav);
  FUZZ_CHECK(manual >= -1 && manual <= 1);
  (void)fieldValue(rr.get());
  return 0;
}
