// Timed polling against a meter that ends every string with CR LF, on the
// simulated machine's clock: the rate readings come at, which strings they
// are, when they are stamped, and how soon a key is answered.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/logger_settings.h"
#include "core/model.h"
#include "core/survey_setup.h"
#include "logging_rig.h"
#include "platform/machine/endpoint.h"
#include "settings/inifile.h"
#include "settings/survey_file.h"

namespace {

constexpr auto readingsOf = &LoggingRig::readingsOf;  // the reading records of a file

// String i of a stream carries -(100 + i) in its first field.
std::string numbered(int i, int status) {
  return meterString(status, -100 - i, -20 - i % 7);
}

// Which string of such a stream a reading record holds.
int indexOf(const std::string& rec) {
  if (thisModel().id == ModelId::FLO42) return std::atoi(rec.substr(1, 3).c_str()) - 100;
  return -std::atoi(rec.substr(2, 5).c_str()) - 100;
}

// Milliseconds of the day of a record's HHMMSScc stamp.
int64_t stampMs(const std::string& r) {
  int h = std::stoi(r.substr(13, 2)), mi = std::stoi(r.substr(15, 2)),
      s = std::stoi(r.substr(17, 2)), c = std::stoi(r.substr(19, 2));
  return (((h * 60 + mi) * 60 + s) * 100 + c) * 10LL;
}

void saveSetup(int mode, float timeInc, int samples = 1) {
  survey.instrumentMode = survey.instrumentModeSav = static_cast<int16_t>(mode);
  survey.timeInc = timeInc;
  survey.sampperread = static_cast<int16_t>(samples);
  readsurvey(0, 1);
}

// The meter sends string i at machine time i * periodMs from power-on.
void meterFromPowerOn(LoggingRig& rig, int64_t periodMs, std::function<std::string(int)> make) {
  rig.stream = rig.meter->every(periodMs, std::move(make), -1, 0);
}

struct Rate {
  float timeInc;     // seconds
  int64_t periodMs;  // between the meter's strings
};

// The interval between readings and the strings they take: at the set rate
// on average whenever the meter sends at least that fast, each gap within a
// string of the interval; a slower meter gives every string. The stamp of
// each reading is the moment its string's line end came.
TEST(ReadingRate, AutoModeKeepsTheSetRateAndStampsEachStringWhenItCame) {
  const Rate rates[] = {{0.25f, 100}, {0.2f, 100}, {0.1f, 100}, {0.05f, 100},
                        {0.1f, 50},   {0.5f, 50},  {0.1f, 300}};
  for (const Rate& rate : rates) {
    SCOPED_TRACE("time increment " + std::to_string(rate.timeInc) + " s, a string every " +
                 std::to_string(rate.periodMs) + " ms");
    LoggingRig rig;
    saveSetup(0, rate.timeInc);
    meterFromPowerOn(rig, rate.periodMs, [](int i) { return numbered(i, plainStatus()); });
    std::string name = rig.createFile();
    rig.logData();
    rig.startRecording();
    rig.m.advance(8000);
    rig.pauseAndExit();

    auto rdgs = readingsOf(rig.records(name));
    ASSERT_GE(rdgs.size(), 10u);
    const int64_t interval = std::lround(rate.timeInc * 1000.0);
    const int64_t wanted = std::max(interval, rate.periodMs);
    for (size_t k = 1; k < rdgs.size(); ++k) {
      const int64_t gap = (indexOf(rdgs[k]) - indexOf(rdgs[k - 1])) * rate.periodMs;
      if (rate.periodMs >= interval) {
        EXPECT_EQ(gap, rate.periodMs) << rdgs[k];
      } else {
        EXPECT_GT(gap, interval - rate.periodMs) << rdgs[k];
        EXPECT_LT(gap, interval + rate.periodMs) << rdgs[k];
      }
    }
    const int64_t span = (indexOf(rdgs.back()) - indexOf(rdgs.front())) * rate.periodMs;
    EXPECT_LE(std::llabs(span - wanted * static_cast<int64_t>(rdgs.size() - 1)), rate.periodMs)
        << rdgs.size() << " readings over " << span << " ms";

    const int64_t powerOn = 9 * 3600000LL + 40 * 60000LL;  // the machine starts at 09:40:00
    const int64_t lineEnd = pc::byteTimeUs(9600) * static_cast<int64_t>(numbered(0, 0).size() - 2);
    for (auto& r : rdgs) {
      const int64_t came = powerOn + indexOf(r) * rate.periodMs + lineEnd / 1000;
      EXPECT_GE(stampMs(r), came - 10) << r;  // hundredths: up to 10 ms below
      EXPECT_LE(stampMs(r), came + 3) << r;
    }
  }
}

// A meter that falls silent for three seconds and comes back: the first
// string heard after the gap is a reading, the schedule starts again from it, and
// no two readings are closer than the interval. At these rates the meter's
// strings fall on every interval, so each gap is exactly the interval
// (or the meter's period where that is longer), the one over the silence
// aside.
TEST(ReadingRate, AfterAGapReadingsGoOnAtTheRateWithoutABurst) {
  const Rate rates[] = {{1.0f, 100}, {0.5f, 100}, {0.2f, 100}, {0.05f, 100}};
  for (const Rate& rate : rates) {
    SCOPED_TRACE("time increment " + std::to_string(rate.timeInc) + " s, a string every " +
                 std::to_string(rate.periodMs) + " ms");
    LoggingRig rig;
    saveSetup(0, rate.timeInc);
    auto silent = std::make_shared<std::pair<int, int>>(-1, -1);  // strings [first, end) not sent
    const int64_t period = rate.periodMs;
    meterFromPowerOn(rig, period, [silent](int i) {
      return i >= silent->first && i < silent->second ? std::string() : numbered(i, plainStatus());
    });
    std::string name = rig.createFile();
    rig.logData();
    rig.startRecording();
    const int now = static_cast<int>(rig.m.now() / period);
    *silent = {now + static_cast<int>(2300 / period), now + static_cast<int>(5300 / period)};
    rig.m.advance(9000);
    rig.pauseAndExit();

    auto rdgs = readingsOf(rig.records(name));
    const int64_t interval = std::lround(rate.timeInc * 1000.0);
    const int64_t regular = std::max(interval, period);
    int afterGap = -1;
    for (size_t k = 1; k < rdgs.size(); ++k) {
      const int from = indexOf(rdgs[k - 1]), to = indexOf(rdgs[k]);
      if (from < silent->first && to >= silent->second) {
        // The first string the port hears again (a resynchronisation may
        // be under way when the meter comes back: it takes 0.4 s).
        afterGap = static_cast<int>(k);
        EXPECT_LE((to - silent->second) * period, 500) << rdgs[k];
        continue;
      }
      EXPECT_EQ((to - from) * period, regular) << rdgs[k - 1] << rdgs[k];
    }
    ASSERT_GT(afterGap, 0) << "no reading before and after the gap";
    EXPECT_GE(rdgs.size() - static_cast<size_t>(afterGap), 3000 / static_cast<size_t>(regular));
  }
}

// Strings held for [from, from + n) after the moment base is set.
struct Presses {
  int base = -1;
  bool held(int i, int spacing, int count, int length) const {
    if (base < 0 || i < base) return false;
    const int k = (i - base) / spacing;
    return k < count && (i - base) % spacing < length;
  }
};

TEST(ReadingRate, ManualModeRecordsATriggerHeldForOneString) {
  if (thisModel().id == ModelId::FLO42)
    GTEST_SKIP() << "the FLO42 string carries digits where the trigger would be";
  LoggingRig rig;
  saveSetup(2, 0.2f);
  auto presses = std::make_shared<Presses>();
  meterFromPowerOn(rig, 100, [presses](int i) {
    return numbered(i, plainStatus() | (presses->held(i, 7, 10, 1) ? 0x40 : 0));
  });
  std::string name = rig.createFile();
  rig.logData();
  rig.startRecording();
  presses->base = static_cast<int>(rig.m.now() / 100) + 5;
  rig.m.advance(9000);
  rig.pauseAndExit();
  auto rdgs = readingsOf(rig.records(name));
  ASSERT_EQ(rdgs.size(), 10u);
  for (size_t k = 0; k < rdgs.size(); ++k)
    EXPECT_EQ(indexOf(rdgs[k]), presses->base + 7 * static_cast<int>(k)) << rdgs[k];
}

TEST(ReadingRate, AveragingTakesConsecutiveStrings) {
  if (thisModel().id == ModelId::FLO42)
    GTEST_SKIP() << "the FLO42 string carries digits where the trigger would be";
  for (int64_t period : {100, 50}) {
    SCOPED_TRACE("a string every " + std::to_string(period) + " ms");
    LoggingRig rig;
    saveSetup(2, 0.2f, 4);
    auto presses = std::make_shared<Presses>();
    auto value = [](int i) { return -100 - 7 * i; };
    meterFromPowerOn(rig, period, [presses, value](int i) {
      const bool held = presses->held(i, 100, 1, 10);
      return meterString(plainStatus() | (held ? 0x40 : 0), value(i), value(i) / 2);
    });
    std::string name = rig.createFile();
    rig.logData();
    rig.startRecording();
    const int base = static_cast<int>(rig.m.now() / period) + 10;
    presses->base = base;
    rig.m.advance(20 * period + 2000);
    auto rdgs = readingsOf(rig.records(name));
    ASSERT_EQ(rdgs.size(), 1u);
    long sum1 = 0, sum2 = 0;
    for (int i = base; i < base + 4; ++i) {
      sum1 += value(i);
      sum2 += value(i) / 2;
    }
    char want[24];
    std::snprintf(want, sizeof want, "%+05ld", sum1 / 4);
    EXPECT_EQ(rdgs[0].substr(2, 5), want) << rdgs[0];
    if (thisModel().stringLength == 12) {  // a second field
      std::snprintf(want, sizeof want, "%+05ld", sum2 / 4);
      EXPECT_EQ(rdgs[0].substr(7, 5), want) << rdgs[0];
    }
    rig.pauseAndExit();
  }
}

// At the longest time increment the menu allows, the pause key is answered
// at once rather than when the increment ends.
TEST(ReadingRate, APauseIsAnsweredAtOnceAtTheLongestIncrement) {
  LoggingRig rig;
  saveSetup(0, 100.0f);
  rig.meterSendsPlain(100);
  std::string name = rig.createFile();
  rig.logData();
  rig.startRecording();
  rig.m.advance(3000);
  rig.m.queueKey('p');
  EXPECT_TRUE(rig.m.waitForText("STAND BY", 50));
  EXPECT_EQ(rig.readingsIn(name), 0u);
  rig.startRecording();  // and again, later in an interval
  rig.m.advance(60000);
  rig.m.queueKey('p');
  EXPECT_TRUE(rig.m.waitForText("STAND BY", 50));
  rig.exitStandBy();
}

// Keys that are not the pause key end the wait too, and are discarded: the
// readings, their stamps and their stations are those of a run without them.
TEST(ReadingRate, KeysDuringARunLeaveItsReadingsAsTheyAre) {
  auto run = [](bool typing, float* station) {
    LoggingRig rig;
    cfg.pauseKey = 1;  // Alt+F1 pauses; every other key is read and discarded
    inifile(1);
    saveSetup(0, 0.5f);
    meterFromPowerOn(rig, 100, [](int i) { return numbered(i, plainStatus()); });
    std::string name = rig.createFile();
    rig.logData();
    rig.startRecording();
    for (int k = 0; k < 40; ++k) {
      if (typing) rig.m.queueKey('x');
      rig.m.advance(130);
    }
    rig.m.press(Key::AltF1);
    rig.m.waitForText("STAND BY");
    *station = survey.currStation;
    rig.exitStandBy();
    return readingsOf(rig.records(name));
  };
  float quiet = 0, typed = 0;
  auto without = run(false, &quiet);
  auto with = run(true, &typed);
  ASSERT_GE(without.size(), 9u);
  EXPECT_EQ(with, without);
  EXPECT_FLOAT_EQ(typed, quiet);
}

}  // namespace
