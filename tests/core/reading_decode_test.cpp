// The plain decoder of every meter model, in one program: the shared table
// of cases, and the parts of the protocol that do not depend on the model.
#include "core/reading_decode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "core/decode_cases.h"
#include "core/model.h"

namespace {

using decode_cases::printable;

// Decodes from a heap block of exactly the string's size, so that a read
// past the terminator shows in the sanitizer build.
DecodedReading decode(const std::string& s, const MeterModel& m, const decode_cases::Row& r) {
  auto buf = std::make_unique<char[]>(s.size() + 1);
  std::memcpy(buf.get(), s.c_str(), s.size() + 1);
  return decodeReading(buf.get(), m, {r.component, r.modeSav == 2}, 77);
}

TEST(DecodeReading, DecodesTheTableOfEveryModel) {
  for (int k = 0; k < kModelCount; ++k) {
    const MeterModel& m = allModels()[k];
    SCOPED_TRACE(m.name);
    for (const decode_cases::Row& r : decode_cases::rowsOf(m)) {
      SCOPED_TRACE(decode_cases::describe(r));
      decode_cases::expectDecoded(decode(decode_cases::input(r), m, r), r, 77);
    }
  }
}

TEST(DecodeReading, FilledSlotsAreChannelsOfTheModel) {
  // Every slot a decoded string fills is a channel the model's table names.
  for (int k = 0; k < kModelCount; ++k) {
    const MeterModel& m = allModels()[k];
    for (const decode_cases::Row& r : decode_cases::rowsOf(m)) {
      const DecodedReading d = decode(decode_cases::input(r), m, r);
      for (int i = 0; i < 6; ++i) {
        if (d.ncivh[i]) {
          EXPECT_NE(m.channels[i].quantity, nullptr) << m.name << " slot " << i;
        }
      }
    }
  }
}

TEST(MeterStrings, TriggerRecordsOneReadingPerPressInManualMode) {
  const std::string up = std::string("T") + static_cast<char>(36) + "-0123+0000";
  const std::string down = std::string("T") + static_cast<char>(100) + "-0123+0000";
  const std::string downHigh = std::string("T") + static_cast<char>(228) + "-0123+0000";
  int16_t m = 0;
  const std::pair<const std::string*, int16_t> steps[] = {
      {&up, 0}, {&down, 1}, {&down, -1}, {&downHigh, -1}, {&up, 0}, {&downHigh, 1}, {&up, 0}};
  for (const auto& [s, want] : steps) {
    m = triggerState(s->c_str(), m, 2);
    EXPECT_EQ(m, want) << printable(*s);
  }
}

TEST(MeterStrings, TriggerStateInOtherModes) {
  const std::string up = std::string("T") + static_cast<char>(36) + "-0123+0000";
  const std::string down = std::string("T") + static_cast<char>(100) + "-0123+0000";
  // Auto: every good string is recorded, marker or not.
  EXPECT_EQ(triggerState(up.c_str(), 0, 0), 1);
  EXPECT_EQ(triggerState(down.c_str(), 1, 0), 1);
  EXPECT_EQ(triggerState(down.c_str(), -1, 0), 1);
  // Wheel mode and strings without the "T" leave the state alone.
  EXPECT_EQ(triggerState(down.c_str(), 0, 1), 0);
  EXPECT_EQ(triggerState(up.c_str(), -1, 1), -1);
  EXPECT_EQ(triggerState("", 1, 2), 1);
  EXPECT_EQ(triggerState("X\xE4-0123", -1, 2), -1);
  // A bare "T" has no trigger.
  EXPECT_EQ(triggerState("T", 1, 2), 0);
  // FLO42 strings carry digits where the status would be: never a trigger.
  EXPECT_EQ(triggerState("T999 999", 0, 2), 0);
}

TEST(MeterStrings, FieldsReadAsDecimalNumbers) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"+0123", 123.0},
               {"-0123", -123.0},
               {" -12", -12.0},
               {"\t7", 7.0},
               {"12.5", 12.5},
               {".5", 0.5},
               {"5.", 5.0},
               {"1e3", 1000.0},
               {"1e", 1.0},
               {"12\xB5"
                "9",
                12.0},
               {"", 0.0},
               {"+", 0.0},
               {"--5", 0.0},
               {"+-5", 0.0},
               {".", 0.0},
               {"x12", 0.0},
               {"0x1F", 0.0},
               {"nan", 0.0},
               {"inf", 0.0},
               {"-inf", 0.0},
               {"1e-999", 0.0},
               // The nearest double, whether short enough for the quick way or not.
               {"0.1", 0.1},
               {"5130.00600", 5130.006},
               {"123456789012.345", 123456789012.345},
               {"1234567890123.456", 1234567890123.456},
               {"98765432109876543", 98765432109876543.0},
               {"1.2.3", 1.2}};
  for (const Case& c : cases) EXPECT_EQ(fieldValue(c.text), c.value) << printable(c.text);
  EXPECT_EQ(fieldValue("9e999"), HUGE_VAL);
  EXPECT_EQ(fieldValue("-9e999"), -HUGE_VAL);
}

TEST(FieldValue, EndTellsHowFarTheNumberRuns) {
  const struct {
    const char* text;
    size_t length;  // characters the number takes, 0 for none
  } cases[] = {{"12.5", 4}, {" -3", 3}, {"1e3", 3}, {"1e", 1}, {"0x10", 1},
               {"inf", 0},  {"nan", 0}, {".", 0},   {"-", 0},  {"9e999", 5}};
  for (const auto& c : cases) {
    const char* end = nullptr;
    fieldValue(c.text, &end);
    EXPECT_EQ(static_cast<size_t>(end - c.text), c.length) << c.text;
  }
}

}  // namespace

// A string taken off the wire is a reading only when its numeric fields
// are what the meter writes: line noise that starts with "T" and has the
// model's length is a garbled string like any other.
TEST(MeterStrings, OnlyFieldsOfASignAndDigitsMakeAGoodString) {
  const MeterModel& vx57 = modelById(ModelId::VX57);
  const MeterModel& vx46 = modelById(ModelId::VX46);
  const MeterModel& vx42 = modelById(ModelId::VX42MK2);
  const MeterModel& flo = modelById(ModelId::FLO42);
  const struct {
    const MeterModel& m;
    std::string rr;
    bool good;
  } cases[] = {
      {vx57, "T$-0123", true},
      {vx57, "T\xa4+9999", true},
      {vx57, "T$-0123xyz", true},  // longer than the model's strings: its fields decide
      {vx57,
       "T\x14.\x82"
       "3\x88*",
       false},
      {vx57, "T$ 12.5", false},
      {vx57, "T$-01x3", false},
      {vx57, "T$0-123", false},
      {vx57, "T$+-123", false},
      {vx57, "T$-012", false},  // short
      {vx46, "T\x3b-0042", true},
      {vx46, "T\x3b-00 2", false},
      {vx42, "T!-0123+0045", true},
      {vx42, "T!-0123 0045", false},
      {vx42,
       "T!-0123+00\x01"
       "5",
       false},
      {flo, "T123 045", true},
      {flo, "T123x045", true},  // the character between the fields is not read
      {flo, "T+23 045", false},
      {flo, "T123 04 ", false},
      {flo, std::string("T12\0 045", 8), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(goodReadingString(c.rr.data(), static_cast<int>(c.rr.size()), c.m), c.good)
        << c.m.name << " " << printable(c.rr);
}

TEST(ReadingFieldsValid, TellsGarbledStringsFromTheMetersOwn) {
  const MeterModel& vx57 = modelById(ModelId::VX57);
  const MeterModel& vx95 = modelById(ModelId::VX95);
  const MeterModel& flo = modelById(ModelId::FLO42);
  const struct {
    const MeterModel& m;
    const char* rr;
    bool valid;
  } cases[] = {
      {vx57, "T$-0123     ", true},
      {vx57, "T$ 12.5", true},
      {vx57, "T$-01x3", false},
      {vx57, "T$0x7FF", false},
      {vx57, "T$     ", false},
      {vx57, "T$-", false},
      {vx57, "T$+-123", false},
      {vx57, "T$ nan ", false},
      {vx95, "T!-0123+0045", true},
      {vx95, "T!-0123", false},
      {vx95,
       "T!-0123+00\x01"
       "5",
       false},
      {flo, "T123 045", true},
      {flo, "T1x3 045", false},
      {flo, "T123", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readingFieldsValid(c.rr, c.m), c.valid) << c.rr;
    // Checked and decoded at once: the same verdict, and decodeReading's bits.
    const DecodeSettings s{0, false};
    DecodedReading once;
    once.gain = -7;
    ASSERT_EQ(decodeValidReading(c.rr, c.m, s, 1, &once), c.valid) << c.rr;
    if (c.valid) {
      const DecodedReading apart = decodeReading(c.rr, c.m, s, 1);
      EXPECT_EQ(std::memcmp(&once.cht, &apart.cht, sizeof once.cht), 0) << c.rr;
      EXPECT_EQ(std::memcmp(&once.chb, &apart.chb, sizeof once.chb), 0) << c.rr;
      EXPECT_EQ(std::memcmp(once.civh, apart.civh, sizeof once.civh), 0) << c.rr;
      EXPECT_EQ(std::memcmp(once.ncivh, apart.ncivh, sizeof once.ncivh), 0) << c.rr;
      EXPECT_EQ(once.dip, apart.dip) << c.rr;
      EXPECT_EQ(once.gain, apart.gain) << c.rr;
      EXPECT_EQ(once.mkr, apart.mkr) << c.rr;
      EXPECT_EQ(once.compcurr, apart.compcurr) << c.rr;
    } else {
      EXPECT_EQ(once.gain, -7) << c.rr;  // left alone
    }
  }
}
