#include "settings/file_values.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/reading_decode.h"

namespace {

// Longer words than this are no number any file of ours holds.
constexpr int kWordMax = 63;

// The next word of the file and whether it is a number. A word too long
// for the buffer is passed over whole, so that the reading stops at it
// rather than taking its tail for the next value.
bool readNumber(pc::FILE* f, double& v) {
  char word[kWordMax + 2];
  if (pc::fscanf(f, "%64s", word) != 1) return false;
  const size_t len = std::strlen(word);
  if (len > kWordMax) {
    pc::fscanf(f, "%*[^ \t\r\n\v\f]");
    return false;
  }
  const char* end = nullptr;
  double d = fieldValue(word, &end);
  if (end != word + len) return false;
  v = d;
  return true;
}

}  // namespace

bool readValue(pc::FILE* f, int16_t& v) {
  double d;
  if (!readNumber(f, d)) return false;
  d = std::trunc(d);
  v = static_cast<int16_t>(d > INT16_MAX ? INT16_MAX : d < INT16_MIN ? INT16_MIN : d);
  return true;
}

bool readValue(pc::FILE* f, float& v) {
  double d;
  if (!readNumber(f, d)) return false;
  v = static_cast<float>(d > FLT_MAX ? FLT_MAX : d < -FLT_MAX ? -FLT_MAX : d);
  return true;
}

bool writeLine(pc::FILE* f, int16_t v) {
  return pc::fprintf(f, "%d\n", v) >= 0;
}

bool writeLine(pc::FILE* f, float v) {
  return pc::fprintf(f, "%f\n", static_cast<double>(v)) >= 0;
}
