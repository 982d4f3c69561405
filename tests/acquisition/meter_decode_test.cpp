// decodeMeterReading, table-driven: each edition checks the rows of its own
// meter model, with the survey settings of the logger's state.
#include "acquisition/meter_decode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

bool same(const DecodedReading& a, const DecodedReading& b) {
  if (a.cht != b.cht || a.chb != b.chb || a.dip != b.dip || a.gain != b.gain || a.mkr != b.mkr ||
      a.compcurr != b.compcurr)
    return false;
  for (int i = 0; i < 6; ++i)
    if (a.civh[i] != b.civh[i] || a.ncivh[i] != b.ncivh[i]) return false;
  return true;
}

// Decodes from a heap block of exactly the string's size, so that a read
// past the terminator shows in the sanitizer build; 77 stands for the
// previous reading's compcurr.
DecodedReading decode(const std::string& s) {
  auto buf = std::make_unique<char[]>(s.size() + 1);
  std::memcpy(buf.get(), s.c_str(), s.size() + 1);
  return decodeMeterReading(buf.get(), 77);
}

class MeterReading : public ::testing::Test {
 protected:
  void SetUp() override { resetState(); }
};

TEST_F(MeterReading, DecodesTheTableOfThisModel) {
  for (const Row& r : decode_cases::rowsOf(thisModel())) {
    survey.component = static_cast<int16_t>(r.component);
    survey.instrumentModeSav = static_cast<int16_t>(r.modeSav);
    SCOPED_TRACE(decode_cases::describe(r));
    decode_cases::expectDecoded(decode(input(r)), r, 77);
  }
}

TEST_F(MeterReading, BitSevenOfTheStatusCarriesNothing) {
  if (!thisModel().hasStatus) GTEST_SKIP() << "FLO42 strings carry no status character";
  for (int16_t mode : {0, 2}) {
    survey.instrumentModeSav = mode;
    for (int c = 1; c < 128; ++c) {
      const std::string fields = "-0123+0456";
      const DecodedReading plain = decode(std::string("T") + static_cast<char>(c) + fields);
      const DecodedReading high = decode(std::string("T") + static_cast<char>(c + 128) + fields);
      EXPECT_TRUE(same(plain, high)) << "status " << c;
    }
  }
}

TEST_F(MeterReading, EmptyAndBareStringsDecodeAsStatusZero) {
  // Nothing past the terminator is read: an empty string has no status.
  const DecodedReading empty = decode("");
  const DecodedReading bare = decode("T");
  EXPECT_TRUE(same(empty, bare));
  EXPECT_EQ(empty.mkr, 'N');
  const ModelId id = thisModel().id;
  EXPECT_EQ(empty.dip, id == ModelId::VX46 || id == ModelId::FLO42 ? 'V' : 'H');
}

// A string cut short decodes as the same string padded with blanks (as a
// data file stores it), and nothing after its terminator is looked at.
TEST_F(MeterReading, ShortStringsStopAtTheirTerminator) {
  const std::string full = thisModel().hasStatus ? std::string("T\xA4") + "-0123-0456" : "T150 023";
  for (size_t len = 2; len < full.size(); ++len) {
    const std::string cut = full.substr(0, len);
    SCOPED_TRACE("\"" + printable(cut) + "\"");
    const DecodedReading d = decode(cut);
    EXPECT_TRUE(same(d, decode(cut + std::string(full.size() - len, ' '))));

    // The same string followed by digits behind its terminator.
    char behind[32];
    std::memset(behind, '9', sizeof behind);
    std::memcpy(behind, cut.c_str(), len + 1);
    const DecodedReading e = decodeMeterReading(behind, 77);
    EXPECT_EQ(e.cht, d.cht);
    EXPECT_EQ(e.chb, d.chb);
  }
}

TEST(MeterStrings, LengthByModel) {
  EXPECT_EQ(meterStringLength(), thisModel().stringLength);
}

TEST(MeterStrings, GoodStringNeedsLengthLeadingTAndNumericFields) {
  const int n = meterStringLength();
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
