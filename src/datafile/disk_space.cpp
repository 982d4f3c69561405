/*
 * Multiplies in 64 bits and clamps to 0..INT32_MAX, so a large drive cannot wrap negative.
 */
#include "datafile/disk_space.h"

#include <cstdint>

#include "platform/machine/files.h"

int32_t diskcheck() {
  pc::dfree d{};
  pc::getdfree(0, &d);
  long long bytes = static_cast<long long>(d.df_avail) * d.df_sclus * d.df_bsec - 9900;
  if (bytes < 0) return 0;
  return bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes);
}
