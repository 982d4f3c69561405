// The limits the setup menus keep, as the settings files are read with them.
#include <gtest/gtest.h>

#include "core/build.h"
#include "settings/logger_limits.h"
#include "settings/survey_limits.h"

namespace {

TEST(ScaleLimits, RangeAsTheNewScaleDialogLeavesIt) {
  const float span = thisModel().id == ModelId::FLO42 ? 2.0f : 10.0f;
  const struct {
    float min, max, wantMin, wantMax;
  } cases[] = {
      {0, 100, 0, 100},
      {-12.5f, 250, -12.5f, 250},
      {5, 5, 5, 5 + span},           // too small a span
      {12345, 23456, 12000, 24000},  // large ends rounded out to thousands
      {-1500, 0, -2000, 0},
      {99000, 99000, 98000, 99000},  // equal ends at the top: a span is kept
      {150000, 1e30f, 98000, 99000},
      {-1e30f, -1e30f, -9000, -8000},
      {-20000, -15000, -9000, -8000},
  };
  for (const auto& c : cases) {
    float min = c.min, max = c.max;
    limitScale(min, max);
    EXPECT_EQ(min, c.wantMin) << c.min << " " << c.max;
    EXPECT_EQ(max, c.wantMax) << c.min << " " << c.max;
  }
}

TEST(SurveyLimits, TimedModesOfferNoBothWhereTheMeterCannotAlternate) {
  // Component and dipole after fitting a manual "Both"/"Both" setup to Auto.
  // (The VX46's dipole 2 is its 40 m vertical, which every mode offers.)
  constexpr ModelTable<SetupMeasure> kWant({
      {ModelId::VX42MK2, {0, 0}},
      {ModelId::VX42SH, {0, 0}},
      {ModelId::VX57B, {0, 0}},
      {ModelId::VX57D, {2, 2}},
      {ModelId::VX57, {2, 0}},
      {ModelId::VX57JD, {2, 0}},
      {ModelId::VX46, {2, 2}},
      {ModelId::VX95, {0, 0}},
      {ModelId::FLO42, {0, 0}},
  });
  const SetupMeasure& want = kWant[thisModel().id];
  int16_t component = 0, dipole = 2;
  fitMeasureToMode(component, dipole, kModeAuto);
  EXPECT_EQ(component, want.component);
  EXPECT_EQ(dipole, want.dipole);
  // An index outside the list comes to the nearest one offered.
  component = 9;
  dipole = -4;
  fitMeasureToMode(component, dipole, kModeWheel);
  EXPECT_EQ(component, componentRange(kModeWheel).highest);
  EXPECT_EQ(dipole, dipoleRange(kModeWheel).lowest);
}

TEST(SurveyLimits, TypedNumbersComeWithinTheLimits) {
  EXPECT_EQ(timeIncOfRate(4), 0.25f);
  EXPECT_EQ(timeIncOfRate(1000), 0.01f);
  EXPECT_EQ(timeIncOfRate(0.001), 100.0f);
  EXPECT_EQ(timeIncOfRate(0), 100.0f);
  EXPECT_EQ(samplesOf(250), 100);
  EXPECT_EQ(samplesOf(0.5), 1);
  EXPECT_EQ(samplesOf(12.9), 12);
  EXPECT_EQ(withinMagnitude(-5e6, kMaxStation), -999999.0f);
  EXPECT_EQ(withinMagnitude(42.5, kMaxStation), 42.5f);
}

}  // namespace
