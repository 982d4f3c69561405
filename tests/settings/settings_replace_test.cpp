// The settings files (the logger settings, the current survey setup, a
// preset) are written whole or not at all: a new file beside the old one,
// synced, renamed over it, the folder synced. A disk that fills at any byte
// of the new file, or a rename that fails, leaves the old file as it was,
// read back as before, with nothing beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/logger_settings.h"
#include "core/state.h"
#include "core/survey_setup.h"
#include "platform/machine/files.h"
#include "settings/inifile.h"
#include "settings/survey_file.h"
#include "sim_machine.h"

namespace {

std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  return names;
}

// One kind of settings file: how the program writes it from memory, what it
// holds in memory, and two states of memory to tell the files apart.
struct Kind {
  const char* what;
  std::string file;
  std::function<void()> write, read;
  std::function<void()> setOld, setNew;
  std::function<bool()> holdsOld;
};

std::vector<Kind> kinds() {
  return {
      {"logger settings", iniFileName(), [] { inifile(1); }, [] { inifile(0); },
       [] {
         cfg.pauseKey = 1;
         cfg.displayType = 1;
         cfg.rmax = 250.0f;
       },
       [] {
         cfg.pauseKey = 2;
         cfg.displayType = 0;
         cfg.stategps = 1;
       },
       [] { return cfg.pauseKey == 1 && cfg.displayType == 1 && cfg.rmax == 250.0f; }},
      {"current survey setup", surveyFileName(0), [] { readsurvey(0, 1); },
       [] { readsurvey(0, 0); },
       [] {
         std::snprintf(survey.surLine, sizeof survey.surLine, "%s", "NORTH7");
         survey.lineInc = 5.0f;
       },
       [] {
         std::snprintf(survey.surLine, sizeof survey.surLine, "%s", "SOUTH12");
         survey.lineInc = -2.0f;
       },
       [] { return std::string(survey.surLine) == "NORTH7" && survey.lineInc == 5.0f; }},
      {"preset 4", surveyFileName(4), [] { readsurvey(4, 1); }, [] { readsurvey(4, 0); },
       [] { survey.startStation = 100.0f; }, [] { survey.startStation = -30.0f; },
       [] { return survey.startStation == 100.0f; }},
  };
}

TEST(SettingsReplace, WrittenWholeThenRenamedAndTheFolderSynced) {
  for (const Kind& k : kinds()) {
    SCOPED_TRACE(k.what);
    SimMachine m;
    k.setNew();
    k.write();
    const std::string bytes = m.readFile(k.file);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(namesIn(m.dir()), std::vector<std::string>{k.file});
    // The new file is on the disk before its name, and its name after it.
    ASSERT_EQ(m.syncs().size(), 2u);
    EXPECT_EQ(m.syncs()[0].kind, pc::SyncSeen::Whole);
    EXPECT_EQ(m.syncs()[0].size, static_cast<long>(bytes.size()));
    EXPECT_EQ(m.syncs()[1].kind, pc::SyncSeen::Folder);
    // Written again over itself: the same bytes, the old file replaced.
    k.write();
    EXPECT_EQ(m.readFile(k.file), bytes);
    EXPECT_EQ(namesIn(m.dir()).size(), 1u);
  }
}

TEST(SettingsReplace, AFailedWriteLeavesTheOldFileAndNothingBesideIt) {
  for (const Kind& k : kinds()) {
    SCOPED_TRACE(k.what);
    SimMachine m;
    k.setOld();
    k.write();
    const std::string old = m.readFile(k.file);
    resetState();
    k.setNew();
    k.write();
    const size_t newSize = m.readFile(k.file).size();
    // The faults: the disk fills at every byte of the new file, or the
    // rename that puts it in place fails.
    std::vector<std::function<void()>> faults;
    for (size_t budget = 0; budget < newSize; ++budget)
      faults.push_back([budget] { pc::setDiskBudget(static_cast<long long>(budget)); });
    faults.push_back([] { pc::setRenamesFail(true); });
    for (size_t i = 0; i < faults.size(); ++i) {
      SCOPED_TRACE(i < newSize ? "disk full after " + std::to_string(i) + " bytes" : "rename");
      resetState();
      k.setOld();
      k.write();
      resetState();
      k.setNew();
      faults[i]();
      k.write();
      pc::setDiskBudget(-1);
      pc::setRenamesFail(false);
      EXPECT_EQ(m.readFile(k.file), old);
      EXPECT_EQ(namesIn(m.dir()), std::vector<std::string>{k.file});
      resetState();
      k.read();
      EXPECT_TRUE(k.holdsOld());
    }
  }
}

}  // namespace
