// The table of meter models: one entry per model, found by its id and by
// the identification text its data files open with.
#include "core/model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

namespace {

struct Expected {
  ModelId id;
  const char* identification;
  const char* extension;
  const char* settings;
  const char* survey;
  int length;
};

// The identification has twelve characters in each row and differs between rows. VX57 and VX57JD
// differ in nothing else but the id, and three models share the extension R42, so neither
// extension nor settings file can tell models apart.
const Expected kExpected[] = {
    {ModelId::VX42MK2, "VX42MK2 V126", "R42", "VX42.INI", "42", 12},
    {ModelId::VX42SH, "VX42SH  V126", "R42", "VX42S.INI", "42S", 12},
    {ModelId::VX57B, "VX57B   V126", "P57", "VX57B.INI", "57B", 12},
    {ModelId::VX57D, "VX57D   V126", "Q57", "VX57D.INI", "57D", 12},
    {ModelId::VX57, "VX57S   V126", "R57", "VX57.INI", "57", 7},
    {ModelId::VX57JD, "VX57S  JV126", "R57", "VX57.INI", "57", 7},
    {ModelId::VX46, "VX46    V126", "R46", "VX46.INI", "46", 7},
    {ModelId::VX95, "VX95    V126", "R95", "VX95.INI", "95", 12},
    {ModelId::FLO42, "FLO42   V126", "R42", "FLO42.INI", "FLO", 8},
};
// A model added to the table stops the build here until it has its row.
static_assert(std::size(kExpected) == kModelCount, "a row for each model");

TEST(Models, OneEntryPerModelWithItsNamesAndFiles) {
  for (const Expected& e : kExpected) {
    const MeterModel& m = modelById(e.id);
    SCOPED_TRACE(m.name);
    EXPECT_EQ(m.id, e.id);
    // Compares addresses, so modelById must return the entry inside allModels() and not a copy.
    EXPECT_EQ(&allModels()[modelIndex(m)], &m);
    EXPECT_STREQ(m.identification, e.identification);
    EXPECT_STREQ(m.dataExtension, e.extension);
    EXPECT_STREQ(m.settingsFile, e.settings);
    EXPECT_STREQ(m.surveySuffix, e.survey);
    EXPECT_EQ(m.stringLength, e.length);
    EXPECT_EQ(std::strlen(m.samePortLine), 20u);
  }
}

TEST(Models, FoundByTheIdentificationOfTheirFiles) {
  for (const Expected& e : kExpected) {
    // The identification's 12 characters plus these 10 make a 22-character record; the lookup must
    // ignore what follows the identification.
    const std::string rec = std::string(e.identification) + "GPS0002  \n";
    EXPECT_EQ(modelByIdentification(rec.c_str(), rec.size()), &modelById(e.id));
  }
  // Long enough to hold an identification, but matching no model, so the result is null.
  EXPECT_EQ(modelByIdentification("VX99    V126GRD", 15), nullptr);
  EXPECT_EQ(modelByIdentification("VX46    V1", 10), nullptr);  // too short to tell
}

TEST(Models, ChannelsNameQuantityAndUnit) {
  const MeterModel& vx57 = modelById(ModelId::VX57);
  EXPECT_STREQ(vx57.channels[0].quantity, "cond");
  EXPECT_STREQ(vx57.channels[0].unit, "mS/m");
  EXPECT_STREQ(vx57.channels[3].qualifier, "H");
  // A null quantity marks a slot the model does not use.
  EXPECT_EQ(vx57.channels[4].quantity, nullptr);
  const MeterModel& vx46 = modelById(ModelId::VX46);
  for (const Channel& c : vx46.channels) EXPECT_STREQ(c.quantity, "cond");
  EXPECT_STREQ(vx46.channels[5].qualifier, "H40");
  EXPECT_STREQ(modelById(ModelId::VX95).channels[0].quantity, "quad");
  // Slot 1 is a gap and not the end of the list: the decode cases for VX95 fill slots 0 and 2, so
  // a loop over channels must not stop at the first null.
  EXPECT_EQ(modelById(ModelId::VX95).channels[1].quantity, nullptr);
  EXPECT_STREQ(modelById(ModelId::FLO42).channels[0].unit, "m");
}

}  // namespace
