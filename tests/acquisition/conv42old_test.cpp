// conv42old, table-driven: each edition checks the rows of its own meter
// model, through the logger's globals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/meter_decode.h"
#include "core/build.h"
#include "core/decode_cases.h"
#include "core/decoded_reading.h"
#include "core/model.h"
#include "core/state.h"
#include "core/survey_setup.h"

namespace {

using decode_cases::input;
using decode_cases::printable;
using decode_cases::Row;

struct Decoded {
  float cht = 99.0f, chb = 99.0f;
  char dip = '?';
  int16_t gain = -7;
  char mkr = '?';
  int16_t compcurr = 77;
  float civh[6];
  int16_t ncivh[6];
  bool operator==(const Decoded& o) const {
    if (cht != o.cht || chb != o.chb || dip != o.dip || gain != o.gain || mkr != o.mkr ||
        compcurr != o.compcurr)
      return false;
    for (int i = 0; i < 6; ++i)
      if (civh[i] != o.civh[i] || ncivh[i] != o.ncivh[i]) return false;
    return true;
  }
};

// Decodes from a heap block of exactly the string's size, so that a read
// past the terminator shows in the sanitizer build; the slots start dirty
// so that a slot left unzeroed shows too.
Decoded decode(const std::string& s) {
  auto buf = std::make_unique<char[]>(s.size() + 1);
  std::memcpy(buf.get(), s.c_str(), s.size() + 1);
  for (int i = 0; i < 6; ++i) {
    rdg.civh[i] = 55.0f;
    rdg.ncivh[i] = 1;
  }
  Decoded d;
  conv42old(buf.get(), &d.cht, &d.chb, &d.dip, &d.gain, &d.mkr, &d.compcurr);
  std::memcpy(d.civh, rdg.civh, sizeof d.civh);
  std::memcpy(d.ncivh, rdg.ncivh, sizeof d.ncivh);
  return d;
}

class Conv42old : public ::testing::Test {
 protected:
  void SetUp() override { resetState(); }
};

TEST_F(Conv42old, DecodesTheTableOfThisModel) {
  for (const Row& r : decode_cases::rowsOf(thisModel())) {
    survey.component = static_cast<int16_t>(r.component);
    survey.instrumentModeSav = static_cast<int16_t>(r.modeSav);
    SCOPED_TRACE(decode_cases::describe(r));
    decode_cases::expectDecoded(decode(input(r)), r, 77);
  }
}

TEST_F(Conv42old, BitSevenOfTheStatusCarriesNothing) {
  if (!thisModel().hasStatus) GTEST_SKIP() << "FLO42 strings carry no status character";
  for (int16_t mode : {0, 2}) {
    survey.instrumentModeSav = mode;
    for (int c = 1; c < 128; ++c) {
      const std::string fields = "-0123+0456";
      const Decoded plain = decode(std::string("T") + static_cast<char>(c) + fields);
      const Decoded high = decode(std::string("T") + static_cast<char>(c + 128) + fields);
      EXPECT_TRUE(plain == high) << "status " << c;
    }
  }
}

TEST_F(Conv42old, EmptyAndBareStringsDecodeAsStatusZero) {
  // Nothing past the terminator is read: an empty string has no status.
  const Decoded empty = decode("");
  const Decoded bare = decode("T");
  EXPECT_TRUE(empty == bare);
  EXPECT_EQ(empty.mkr, 'N');
  const ModelId id = thisModel().id;
  EXPECT_EQ(empty.dip, id == ModelId::VX46 || id == ModelId::FLO42 ? 'V' : 'H');
}

// A string cut short decodes as the same string padded with blanks (as a
// data file stores it), and nothing after its terminator is looked at.
TEST_F(Conv42old, ShortStringsStopAtTheirTerminator) {
  const std::string full = thisModel().hasStatus ? std::string("T\xA4") + "-0123-0456" : "T150 023";
  for (size_t len = 2; len < full.size(); ++len) {
    const std::string cut = full.substr(0, len);
    SCOPED_TRACE("\"" + printable(cut) + "\"");
    const Decoded d = decode(cut);
    EXPECT_TRUE(d == decode(cut + std::string(full.size() - len, ' ')));

    // The same string followed by digits behind its terminator.
    char behind[32];
    std::memset(behind, '9', sizeof behind);
    std::memcpy(behind, cut.c_str(), len + 1);
    Decoded e;
    conv42old(behind, &e.cht, &e.chb, &e.dip, &e.gain, &e.mkr, &e.compcurr);
    EXPECT_EQ(e.cht, d.cht);
    EXPECT_EQ(e.chb, d.chb);
  }
}

TEST(MeterStrings, LengthByModel) {
  EXPECT_EQ(dlugstring(), thisModel().stringLength);
}

TEST(MeterStrings, GoodStringNeedsLengthLeadingTAndNumericFields) {
  const int n = dlugstring();
  // Fields of this model as its meter writes them: a sign and four digits,
  // the FLO42's three digits each.
  std::string good = thisModel().layout == StringLayout::Flo42 ? "T123 045" : "T$-0123+0045";
  good.resize(static_cast<size_t>(n));
  EXPECT_TRUE(goodReadingString(good.c_str(), n));
  EXPECT_TRUE(goodReadingString((good + "00").c_str(), n + 2));
  EXPECT_FALSE(goodReadingString(good.c_str(), n - 1));
  std::string noise = good;
  noise[3] = '\x82';  // line noise of the length, behind a "T"
  EXPECT_FALSE(goodReadingString(noise.c_str(), n));
  good[0] = 't';
  EXPECT_FALSE(goodReadingString(good.c_str(), n));
  EXPECT_FALSE(goodReadingString("", 0));
}

}  // namespace
