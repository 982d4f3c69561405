// Arbitrary bytes as the logger's settings file or a survey setup file of
// this edition's model: what is read is within what the menus can give, and
// once written it reads back as the same settings (nothing drifts at each
// start). The first byte chooses the file: the settings file, or survey
// setup 0 to 10.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/logger_settings.h"
#include "core/state.h"
#include "core/survey_setup.h"
#include "fuzz_input.h"
#include "platform/machine/files.h"
#include "settings/inifile.h"
#include "settings/survey_file.h"

namespace {

// The working directory is set on the first call only; from then on the bare names the logger
// opens and the full paths writeHostFile builds lead to the same folder.
const std::string& scratchDir() {
  static const std::string dir = [] {
    pc::setWorkingDirectory(fuzzScratchDir());
    return fuzzScratchDir();
  }();
  return dir;
}

// Mode "wb" empties a file left by an earlier input. A file that can't be opened aborts the run,
// since going on would test nothing of the input.
void writeHostFile(const std::string& name, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen((scratchDir() + "/" + name).c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// There is no tolerance, since the smallest drift has to show; two NaNs count as equal here
// because a NaN never compares equal to itself.
bool same(float a, float b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

// A field added to LoggerSettings has to be added here as well, or a change in it between two
// reads goes unnoticed.
bool sameSettings(const LoggerSettings& a, const LoggerSettings& b) {
  return a.unitType == b.unitType && a.portType == b.portType && a.audioType == b.audioType &&
         a.pauseKey == b.pauseKey && a.displayType == b.displayType && a.chte == b.chte &&
         a.chbl == b.chbl && a.chthree == b.chthree && a.chfour == b.chfour &&
         a.chfive == b.chfive && a.chsix == b.chsix && same(a.rmin, b.rmin) &&
         same(a.rmax, b.rmax) && a.stategps == b.stategps && a.portTypeGps == b.portTypeGps &&
         a.baudgps == b.baudgps && a.databitgps == b.databitgps && a.paritygps == b.paritygps &&
         a.stopbitgps == b.stopbitgps;
}

// Line names as shown and stored: trailing blanks do not count.
bool sameName(const char* a, const char* b) {
  // Only blanks at the end are dropped: "L1  " equals "L1", a name of blanks equals an empty one,
  // and " L1" differs from "L1".
  size_t la = std::strlen(a), lb = std::strlen(b);
  while (la > 0 && a[la - 1] == ' ') --la;
  while (lb > 0 && b[lb - 1] == ' ') --lb;
  return la == lb && std::memcmp(a, b, la) == 0;
}

bool sameSetup(const SurveySetup& a, const SurveySetup& b) {
  return a.instrumentMode == b.instrumentMode && a.instrumentModeSav == b.instrumentModeSav &&
         a.component == b.component && a.dipole == b.dipole && same(a.wheelInc, b.wheelInc) &&
         same(a.timeInc, b.timeInc) && a.sampperread == b.sampperread &&
         sameName(a.surLine, b.surLine) && same(a.surveyLine, b.surveyLine) &&
         same(a.lineInc, b.lineInc) && a.sequence == b.sequence && a.lineDir == b.lineDir &&
         same(a.startStation, b.startStation) && same(a.stationInc, b.stationInc) &&
         same(a.currStation, b.currStation);
}

// Called before the failing check, which stops the process and prints its own expression but none
// of the values.
void show(const char* what, const SurveySetup& s) {
  std::fprintf(stderr,
               "%s: mode %d/%d comp %d dip %d wheel %g time %g samp %d line '%s' %g inc %g seq %d "
               "dir %d start %g inc %g curr %g\n",
               what, s.instrumentMode, s.instrumentModeSav, s.component, s.dipole, s.wheelInc,
               s.timeInc, s.sampperread, s.surLine, s.surveyLine, s.lineInc, s.sequence, s.lineDir,
               s.startStation, s.stationInc, s.currStation);
}

void show(const char* what, const LoggerSettings& c) {
  std::fprintf(stderr,
               "%s: unit %d port %d audio %d pause %d display %d ch %d %d %d %d %d %d range %g "
               "%g gps %d port %d baud %d bits %d parity %d stop %d\n",
               what, c.unitType, c.portType, c.audioType, c.pauseKey, c.displayType, c.chte, c.chbl,
               c.chthree, c.chfour, c.chfive, c.chsix, c.rmin, c.rmax, c.stategps, c.portTypeGps,
               c.baudgps, c.databitgps, c.paritygps, c.stopbitgps);
}

bool inRange(int v, int lo, int hi) {
  return v >= lo && v <= hi;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Comes before the logger's own reading and writing, which depend on the working directory set
  // here.
  scratchDir();
  // The remainder sends byte 23 to the settings file and byte 24 to survey setup 0.
  const int which = data[0] % 12;  // 11: the settings file
  ++data;
  --size;
  // The settings are global, so this keeps those of the previous input out of the next one.
  resetState();
  if (which == 11) {
    writeHostFile(iniFileName(), data, size);
    inifile(0);
    FUZZ_CHECK(inRange(cfg.unitType, 0, 1) && inRange(cfg.portType, 0, 1));
    FUZZ_CHECK(inRange(cfg.displayType, 0, 1) && inRange(cfg.stategps, 0, 1));
    FUZZ_CHECK(inRange(cfg.portTypeGps, 0, 1) && inRange(cfg.baudgps, 0, 4));
    FUZZ_CHECK(std::isfinite(cfg.rmin) && std::isfinite(cfg.rmax) && cfg.rmin < cfg.rmax);
    // Values are stored with six decimals: the first write may round what a
    // hand-edited file held, and from then on nothing moves.
    inifile(1);
    // Cleared between writing and reading, so that what comes back is from the file and not left
    // in memory.
    resetState();
    inifile(0);
    // This is the state after one round trip; the second write and read must give exactly the
    // same.
    const LoggerSettings second = cfg;
    inifile(1);
    resetState();
    inifile(0);
    if (!sameSettings(second, cfg)) {
      show("read", second);
      show("again", cfg);
    }
    FUZZ_CHECK(sameSettings(second, cfg));
  } else {
    writeHostFile(surveyFileName(which), data, size);
    readsurvey(which, 0);
    FUZZ_CHECK(std::strlen(survey.surLine) <= 9);
    FUZZ_CHECK(inRange(survey.instrumentMode, 0, 2) && inRange(survey.sampperread, 1, 1000));
    FUZZ_CHECK(std::isfinite(survey.startStation) && std::isfinite(survey.stationInc));
    FUZZ_CHECK(std::isfinite(survey.timeInc) && survey.timeInc > 0);
    // The second argument selects the direction, 0 to read and 1 to write; a write has to return
    // 1.
    FUZZ_CHECK(readsurvey(which, 1) == 1);
    resetState();
    readsurvey(which, 0);
    // As with the settings file, the comparison starts from this second read, after one write has
    // done its rounding.
    const SurveySetup second = survey;
    FUZZ_CHECK(readsurvey(which, 1) == 1);
    resetState();
    readsurvey(which, 0);
    if (!sameSetup(second, survey)) {
      show("read", second);
      show("again", survey);
    }
    FUZZ_CHECK(sameSetup(second, survey));
  }
  return 0;
}
