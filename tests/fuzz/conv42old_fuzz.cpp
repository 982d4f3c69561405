// Arbitrary bytes through the reading decoder of one meter model: a reading
// string may come from a damaged data file or a wrong device on the port.
// The first byte chooses the survey settings the decoder reads; the rest,
// up to its first NUL, is the string, in a block of exactly its size so
// that any read past the terminator is caught.
#include <cstdint>
#include <cstring>
#include <memory>

#include "acquisition/meter_decode.h"
#include "app/state.h"

namespace {
void check(bool ok) {
  if (!ok) __builtin_trap();
}
bool knownGain(int g) {
  return g == 3 || g == 10 || g == 30 || g == 100 || g == 300 || g == 1000 || g == 10000;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  resetState();
  survey.component = static_cast<int16_t>(data[0] % 3);
  survey.instrumentModeSav = static_cast<int16_t>((data[0] / 3) % 3);
  const int16_t manualBefore = static_cast<int16_t>((data[0] / 9) % 3 - 1);
  ++data;
  --size;
  size_t len = 0;
  while (len < size && data[len]) ++len;
  auto rr = std::make_unique<char[]>(len + 1);
  std::memcpy(rr.get(), data, len);
  rr[len] = 0;

  float cht, chb;
  char dip = 0, mkr = 0;
  int16_t gain = 0, compcurr = -5;
  conv42old(rr.get(), &cht, &chb, &dip, &gain, &mkr, &compcurr);
  check(dip == 'V' || dip == 'H');
  check(mkr == 'N' || (mkr == 'M' && survey.instrumentModeSav != 2));
  check(knownGain(gain));
  check(compcurr == -5 || compcurr == 1 || compcurr == 2);
  int filled = 0;
  for (int i = 0; i < 6; ++i) {
    check(rdg.ncivh[i] == 0 || rdg.ncivh[i] == 1);
    if (!rdg.ncivh[i]) check(rdg.civh[i] == 0.0f);
    filled += rdg.ncivh[i];
  }
  check(filled >= 1 && filled <= 2);

  const bool good = goodReadingString(rr.get(), static_cast<int>(len));
  check(good == (static_cast<int>(len) >= dlugstring() && rr[0] == 'T'));
  const int16_t manual = triggerState(rr.get(), manualBefore, survey.instrumentModeSav);
  check(manual >= -1 && manual <= 1);
  (void)fieldValue(rr.get());
  return 0;
}
