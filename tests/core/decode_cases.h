// The reading decoder's table of cases, shared by the test of the plain
// decoder (every model in one program) and the test of the logger's
// decodeMeterReading (each edition its own model). Each model has its rows
// (kRowsOf, at the end): a model without them does not compile.
//
// Expected values are exact. They were derived from the exact product (or
// quotient) of the field's integer and the constant as the meter's protocol
// defines it (a 32-bit float or a 64-bit double), rounded once to a 32-bit
// float at each stored step, and are written with nine significant digits,
// which name one float. Rows marked "float scale" or "double factor" use
// counts whose results differ between the two constant types, so a wrong
// type shows.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>

#include "core/model.h"

namespace decode_cases {

struct Row {
  int component, modeSav;
  int status;        // the status character; -1: the text is the whole string
  const char* text;  // the string after the status character
  float cht, chb;
  char dip;
  int gain;
  char mkr;
  int compcurr;          // -1: left as it was
  int chtSlot, chbSlot;  // -1: none
};

// clang-format off
inline constexpr Row kVx42Mk2Rows[] = {
    {0, 0, 36, "-0800+0400", 20.0f, -1.0f, 'V', 100, 'N', -1, 0, 2},  // range code 4, vertical
    {0, 0, 64, "-0123-0010", 30.75f, 0.0250000004f, 'H', 1000, 'M', -1, 1, 3},  // marker, horizontal, range code 0
    {0, 0, 134, "-0100+0000", 25.0f, 0.0f, 'H', 1000, 'N', -1, 1, 3},  // bit 7, range code 6
    {0, 0, 58, "-4000-1340", 10.0f, 3.3499999f, 'V', 10, 'N', -1, 0, 2},  // sensitivity and bit 3 ignored, range code 2
    {0, 0, 36, "+0000-9998", 0.0f, 24.9950008f, 'V', 100, 'N', -1, 0, 2},  // in-phase scale is a double
    {0, 2, 100, "-0800+0400", 20.0f, -1.0f, 'V', 100, 'N', -1, 0, 2},  // manual mode: trigger is no marker
    {1, 0, 36, "-0800+1234", -800.0f, 5.0f, 'V', 100, 'N', -1, -1, 2},  // in-phase only, from the first field
    {1, 0, 65, "+0400+1234", 400.0f, -0.25f, 'H', 10, 'M', -1, -1, 3},  // in-phase only, horizontal
    {2, 0, 128, "-0100-9999", -100.0f, 6.25f, 'H', 1000, 'N', -1, -1, 3},  // component 2 reads as in-phase only
};
inline constexpr Row kVx42ShRows[] = {
    {0, 0, 36, "-0800+0400", 20.0f, -0.298507452f, 'V', 100, 'N', -1, 0, 2},  // range code 4, vertical
    {0, 0, 64, "-0123-0010", 30.75f, 0.00746268686f, 'H', 1000, 'M', -1, 1, 3},  // marker, horizontal, range code 0
    {0, 0, 134, "-0100+0000", 25.0f, 0.0f, 'H', 1000, 'N', -1, 1, 3},  // bit 7, range code 6
    {0, 0, 58, "-4000-1340", 10.0f, 1.0f, 'V', 10, 'N', -1, 0, 2},  // sensitivity and bit 3 ignored, range code 2
    {0, 0, 36, "+0000-9998", 0.0f, 7.46119452f, 'V', 100, 'N', -1, 0, 2},  // in-phase scale is a double
    {0, 2, 100, "-0800+0400", 20.0f, -0.298507452f, 'V', 100, 'N', -1, 0, 2},  // manual mode: trigger is no marker
    {1, 0, 36, "-0800+1234", -800.0f, 1.49253726f, 'V', 100, 'N', -1, -1, 2},  // in-phase only, from the first field
    {1, 0, 65, "+0400+1234", 400.0f, -0.074626863f, 'H', 10, 'M', -1, -1, 3},  // in-phase only, horizontal
    {2, 0, 128, "-0100-9999", -100.0f, 1.86567163f, 'H', 1000, 'N', -1, -1, 3},  // component 2 reads as in-phase only
};
inline constexpr Row kVx57BRows[] = {
    {2, 0, 36, "-1000-0200", 20.0f, 2.88000011f, 'V', 100, 'N', -1, 0, 2},  // range 100
    {2, 0, 19, "-0800-0160", 20.0f, 2.87999988f, 'H', 1000, 'N', -1, 1, 3},  // sensitivity 8, range 1000, gi 0.0288
    {2, 0, 103, "+0100-9996", 9996.0f, -2.87999988f, 'V', 1000, 'M', -1, 0, 2},  // range code 7 less 4
    {2, 0, 34, "-9999-9996", 999.600037f, 287.971191f, 'V', 100, 'N', -1, 0, 2},  // float scales
};
inline constexpr Row kVx57DRows[] = {
    {2, 0, 36, "-0200-0150", 20.0f, 15.0f, 'V', 100, 'N', 2, 0, 1},  // conductivity, both dipoles
    {2, 0, 35, "-0100+0050", 2.88000011f, -1.44000006f, 'V', 1000, 'N', 1, 2, 3},  // in-phase, range 1000
    {2, 0, 52, "-9996+0008", 124.949997f, -0.100000001f, 'V', 100, 'N', 2, 0, 1},  // sensitivity 8, double factor
    {2, 0, 128, "-9999-0001", 28.7971191f, 0.00288000004f, 'H', 100, 'N', 1, 2, 3},  // bit 7 only: in-phase range 100
    {2, 0, 71, "-0020+0000", 20.0f, 0.0f, 'H', 1000, 'M', 2, 0, 1},  // marker, conductivity range 1000
};
inline constexpr Row kVx57Rows[] = {
    {2, 0, 36, "-0123", 12.3000002f, 0.0f, 'V', 100, 'N', 2, 0, -1},  // status 36: vertical conductivity, range 100
    {2, 0, 4, "-0200", 20.0f, 0.0f, 'H', 100, 'N', 2, 1, -1},  // horizontal conductivity
    {2, 0, 35, "-0100", 0.0f, 2.87999988f, 'V', 1000, 'N', 1, -1, 2},  // in-phase range 1000
    {2, 0, 128, "-1000", 0.0f, 2.88000011f, 'H', 100, 'N', 1, -1, 3},  // status 128: horizontal in-phase range 100
    {2, 0, 52, "-0800", 10.0f, 0.0f, 'V', 100, 'N', 2, 0, -1},  // sensitivity 8
    {2, 0, 100, "-0123", 12.3000002f, 0.0f, 'V', 100, 'M', 2, 0, -1},  // marker
    {2, 2, 100, "-0123", 12.3000002f, 0.0f, 'V', 100, 'N', 2, 0, -1},  // manual mode: no marker
    {2, 0, 36, "-9996", 999.600037f, 0.0f, 'V', 100, 'N', 2, 0, -1},  // float scale
    {2, 0, 47, "-0020", 20.0f, 0.0f, 'V', 1000, 'N', 2, 0, -1},  // bit 3 ignored, conductivity range 1000
    {2, 0, 36, "-01", 0.100000001f, 0.0f, 'V', 100, 'N', 2, 0, -1},  // short string: the field ends at the terminator
    {2, 0, 36, "-01\xb9""23", 0.100000001f, 0.0f, 'V', 100, 'N', 2, 0, -1},  // a byte of 128 and above ends the field
    {2, 0, 36, "\xad""0123", 0.0f, 0.0f, 'V', 100, 'N', 2, 0, -1},  // no number after a byte of 128 and above
    {2, 0, 36, "0x7FF", 0.0f, 0.0f, 'V', 100, 'N', 2, 0, -1},  // decimal only: no hexadecimal
    {2, 0, 36, " nan ", 0.0f, 0.0f, 'V', 100, 'N', 2, 0, -1},  // decimal only: no nan
};
inline constexpr Row kVx57JdRows[] = {
    {2, 0, 36, "-0123", 123.0f, 0.0f, 'V', 1000, 'N', 2, 0, -1},  // status 36: vertical conductivity, range 100
    {2, 0, 4, "-0200", 200.0f, 0.0f, 'H', 1000, 'N', 2, 1, -1},  // horizontal conductivity
    {2, 0, 35, "-0100", 0.0f, 28.7999992f, 'V', 10000, 'N', 1, -1, 2},  // in-phase range 1000
    {2, 0, 128, "-1000", 0.0f, 28.7999992f, 'H', 1000, 'N', 1, -1, 3},  // status 128: horizontal in-phase range 100
    {2, 0, 52, "-0800", 100.0f, 0.0f, 'V', 1000, 'N', 2, 0, -1},  // sensitivity 8
    {2, 0, 100, "-0123", 123.0f, 0.0f, 'V', 1000, 'M', 2, 0, -1},  // marker
    {2, 2, 100, "-0123", 123.0f, 0.0f, 'V', 1000, 'N', 2, 0, -1},  // manual mode: no marker
    {2, 0, 36, "-9996", 9996.0f, 0.0f, 'V', 1000, 'N', 2, 0, -1},  // float scale
    {2, 0, 47, "-0020", 200.0f, 0.0f, 'V', 10000, 'N', 2, 0, -1},  // bit 3 ignored, conductivity range 1000
    {2, 0, 36, "-01", 1.0f, 0.0f, 'V', 1000, 'N', 2, 0, -1},  // short string: the field ends at the terminator
    {2, 0, 36, "-01\xb9""23", 1.0f, 0.0f, 'V', 1000, 'N', 2, 0, -1},  // a byte of 128 and above ends the field
    {2, 0, 36, "\xad""0123", 0.0f, 0.0f, 'V', 1000, 'N', 2, 0, -1},  // no number after a byte of 128 and above
    {2, 0, 36, "0x7FF", 0.0f, 0.0f, 'V', 1000, 'N', 2, 0, -1},  // decimal only: no hexadecimal
    {2, 0, 36, " nan ", 0.0f, 0.0f, 'V', 1000, 'N', 2, 0, -1},  // decimal only: no nan
};
inline constexpr Row kVx46Rows[] = {
    {2, 0, 20, "-0800", 20.0f, 10.0f, 'V', 100, 'N', -1, 0, -1},  // V 10 m
    {2, 0, 12, "-0800", 20.0f, 20.0f, 'V', 100, 'N', -1, 1, -1},  // V 20 m (01)
    {2, 0, 4, "-0800", 20.0f, 20.0f, 'V', 100, 'N', -1, 1, -1},  // V 20 m (00)
    {2, 0, 28, "-0800", 20.0f, 40.0f, 'V', 100, 'N', -1, 2, -1},  // V 40 m
    {2, 0, 52, "-0800", 20.0f, 10.0f, 'H', 100, 'N', -1, 3, -1},  // H 10 m
    {2, 0, 44, "-0800", 20.0f, 20.0f, 'H', 100, 'N', -1, 4, -1},  // H 20 m (01)
    {2, 0, 36, "-0800", 20.0f, 20.0f, 'H', 100, 'N', -1, 4, -1},  // H 20 m (00)
    {2, 0, 60, "-0800", 20.0f, 40.0f, 'H', 100, 'N', -1, 5, -1},  // H 40 m
    {2, 0, 16, "-9997", 7.49775028f, 10.0f, 'V', 3, 'N', -1, 0, -1},  // range code 0
    {2, 0, 17, "-0100", 25.0f, 10.0f, 'V', 1000, 'N', -1, 0, -1},  // range code 1
    {2, 0, 18, "-4000", 10.0f, 10.0f, 'V', 10, 'N', -1, 0, -1},  // range code 2
    {2, 0, 19, "-9992", 74.9399948f, 10.0f, 'V', 30, 'N', -1, 0, -1},  // range code 3
    {2, 0, 20, "-9996", 249.900009f, 10.0f, 'V', 100, 'N', -1, 0, -1},  // range code 4
    {2, 0, 21, "-9999", 749.925049f, 10.0f, 'V', 300, 'N', -1, 0, -1},  // range code 5
    {2, 0, 22, "-0040", 10.0f, 10.0f, 'V', 1000, 'N', -1, 0, -1},  // range code 6
    {2, 0, 23, "-0041", 10.25f, 10.0f, 'V', 1000, 'N', -1, 0, -1},  // range code 7
    {2, 0, 84, "-0800", 20.0f, 10.0f, 'V', 100, 'M', -1, 0, -1},  // marker (status 'T')
    {2, 0, 252, "-0800", 20.0f, 40.0f, 'H', 100, 'M', -1, 5, -1},  // bit 7, marker, H 40 m
};
inline constexpr Row kVx95Rows[] = {
    {0, 0, 36, "-0060-0160", 150.0f, 40.0f, 'V', 100, 'N', -1, 0, 2},  // range code 4
    {0, 0, 128, "-0010+0004", 250.0f, -1.0f, 'H', 1000, 'N', -1, 0, 2},  // status 128: range code 0
    {0, 0, 6, "-0010+0004", 250.0f, -1.0f, 'H', 1000, 'N', -1, 0, 2},  // range code 6
    {0, 0, 114, "-0600-0400", 150.0f, 100.0f, 'V', 10, 'M', -1, 0, 2},  // range code 2, sensitivity ignored
};
inline constexpr Row kFlo42Rows[] = {
    {0, 0, -1, "T150 023", 1.5f, 23.0f, 'V', 100, 'N', -1, 0, 2},  // thickness and in-phase digits
    {0, 0, -1, "T999x999", 9.98999977f, 999.0f, 'V', 100, 'N', -1, 0, 2},  // position 4 not read
    {0, 2, -1, "T 12 -05", 0.119999997f, -5.0f, 'V', 100, 'N', -1, 0, 2},  // blank and sign
    {0, 0, -1, "T15", 0.150000006f, 0.0f, 'V', 100, 'N', -1, 0, 2},  // short string
    {0, 0, -1, "T1\xb5""0 0\xff""9", 0.00999999978f, 0.0f, 'V', 100, 'N', -1, 0, 2},  // bytes of 128 and above end a field
};
// clang-format on

// The rows of each model: a model without its rows does not compile.
inline constexpr ModelTable<std::span<const Row>> kRowsOf({
    {ModelId::VX42MK2, kVx42Mk2Rows},
    {ModelId::VX42SH, kVx42ShRows},
    {ModelId::VX57B, kVx57BRows},
    {ModelId::VX57D, kVx57DRows},
    {ModelId::VX57, kVx57Rows},
    {ModelId::VX57JD, kVx57JdRows},
    {ModelId::VX46, kVx46Rows},
    {ModelId::VX95, kVx95Rows},
    {ModelId::FLO42, kFlo42Rows},
});

inline std::span<const Row> rowsOf(const MeterModel& m) {
  return kRowsOf[m.id];
}

inline std::string input(const Row& r) {
  if (r.status < 0) return r.text;
  return std::string("T") + static_cast<char>(r.status) + r.text;
}

inline std::string printable(const std::string& s) {
  std::string out;
  char b[8];
  for (unsigned char c : s) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      std::snprintf(b, sizeof b, "\\x%02x", c);
      out += b;
    }
  }
  return out;
}

inline std::string describe(const Row& r) {
  return "\"" + printable(input(r)) + "\" component " + std::to_string(r.component) + " mode " +
         std::to_string(r.modeSav);
}

// The decoded values of a row (d has cht, chb, dip, gain, mkr, compcurr,
// civh and ncivh); compcurr stays `untouched` where the model leaves it.
template <class Decoded>
void expectDecoded(const Decoded& d, const Row& r, int untouched) {
  EXPECT_EQ(d.cht, r.cht);
  EXPECT_EQ(d.chb, r.chb);
  EXPECT_EQ(d.dip, r.dip);
  EXPECT_EQ(d.gain, r.gain);
  EXPECT_EQ(d.mkr, r.mkr);
  EXPECT_EQ(d.compcurr, r.compcurr < 0 ? untouched : r.compcurr);
  for (int i = 0; i < 6; ++i) {
    const bool filled = i == r.chtSlot || i == r.chbSlot;
    EXPECT_EQ(d.ncivh[i], filled ? 1 : 0) << "slot " << i;
    const float want = i == r.chtSlot ? r.cht : i == r.chbSlot ? r.chb : 0.0f;
    EXPECT_EQ(d.civh[i], want) << "slot " << i;
  }
}

}  // namespace decode_cases
