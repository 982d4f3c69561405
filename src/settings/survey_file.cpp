#include "settings/survey_file.h"

#include <cstring>

#include "core/model.h"
#include "core/survey_setup.h"
#include "settings/file_values.h"
#include "settings/survey_limits.h"

namespace {

struct ModeDefaults {
  int16_t instrumentMode;
  float timeInc;
  float wheelInc;
  int16_t sequence;
};

const ModeDefaults kModeDefaults[11] = {
    {0, 0.2f, 0.2f, 0},   {0, 0.2f, 0.2f, 0}, {0, 0.2f, 0.65f, 0}, {0, 0.5f, 0.1f, 0},
    {0, 0.5f, 0.32f, 0},  {2, 0.5f, 0.2f, 0}, {2, 0.25f, 0.2f, 0}, {2, 0.2f, 0.2f, 0},
    {2, 0.125f, 0.2f, 0}, {2, 0.2f, 0.2f, 0}, {2, 0.2f, 0.2f, 1},
};

// Line 7, the line name: one word, of which the 10-byte field keeps at most
// 9 characters; the rest of a longer word is passed over so that the values
// after it are read from their own lines. An empty line (a name the operator
// cleared, or one of blanks only) is an empty name, not a reason to take the
// next line's value for the name.
bool readLineName(pc::FILE* f) {
  char nl[2];
  pc::fscanf(f, "%*[ \t\r\v\f]");
  int r = pc::fscanf(f, "%1[\n]", nl);  // the end of line 6
  if (r == EOF) return false;
  if (r == 1) {
    pc::fscanf(f, "%*[ \t\r\v\f]");
    r = pc::fscanf(f, "%1[\n]", nl);
    if (r == EOF) return false;
    if (r == 1) {
      survey.surLine[0] = 0;
      return true;
    }
  }
  char word[sizeof survey.surLine];
  if (pc::fscanf(f, "%9s", word) != 1) return false;
  pc::fscanf(f, "%*[^ \t\r\n\v\f]");
  std::memcpy(survey.surLine, word, sizeof word);
  return true;
}

// Reads the twelve values; returns whether the station increment (the last)
// was read.
bool readSetup(pc::FILE* f) {
  return readValue(f, survey.instrumentMode) && readValue(f, survey.component) &&
         readValue(f, survey.dipole) && readValue(f, survey.wheelInc) &&
         readValue(f, survey.timeInc) && readValue(f, survey.sampperread) && readLineName(f) &&
         readValue(f, survey.lineInc) && readValue(f, survey.sequence) &&
         readValue(f, survey.lineDir) && readValue(f, survey.startStation) &&
         readValue(f, survey.stationInc);
}

bool writeSetup(pc::FILE* f) {
  bool ok = true;
  ok &= writeLine(f, survey.instrumentModeSav);
  ok &= writeLine(f, survey.component);
  ok &= writeLine(f, survey.dipole);
  ok &= writeLine(f, survey.wheelInc);
  ok &= writeLine(f, survey.timeInc);
  ok &= writeLine(f, survey.sampperread);
  ok &= pc::fprintf(f, "%.*s\n", static_cast<int>(sizeof survey.surLine - 1), survey.surLine) >= 0;
  ok &= writeLine(f, survey.lineInc);
  ok &= writeLine(f, survey.sequence);
  ok &= writeLine(f, survey.lineDir);
  ok &= writeLine(f, survey.startStation);
  // In Wheel mode the increment is kept as wheel ticks per station, so only
  // its direction is stored. The mode that decides is the one on line 1,
  // which is the mode the file is read back in.
  if (survey.instrumentModeSav == 1)
    ok &= pc::fprintf(f, "%f", survey.stationInc < 0 ? -1.0 : 1.0) >= 0;
  else
    ok &= writeLine(f, survey.stationInc);
  return pc::fclose(f) == 0 && ok;
}

}  // namespace

std::string surveyFileName(int n) {
  return std::string("SUR") + thisModel().surveySuffix + std::to_string(n) + ".INI";
}

SurveySetup setupDefaults(int n) {
  if (n < 0 || n > 10) n = 0;
  const ModeDefaults& d = kModeDefaults[n];
  SurveySetup s;
  // The presets in Manual mode are Auto on a meter that cannot record in it.
  s.instrumentMode = s.instrumentModeSav = modeOffered(d.instrumentMode) ? d.instrumentMode : 0;
  s.timeInc = d.timeInc;
  s.wheelInc = d.wheelInc;
  s.sequence = d.sequence;
  s.component = thisModel().setups[n].component;
  s.dipole = thisModel().setups[n].dipole;
  s.sampperread = 1;
  s.surveyLine = 0.0f;
  std::strcpy(s.surLine, "0       ");
  s.lineInc = 1.0f;
  s.lineDir = 3;
  s.startStation = 0.0f;
  s.stationInc = 1.0f;
  s.currStation = 0.0f;
  return s;
}

void initvalues(int n) {
  if (n < 0 || n > 10) return;
  const SurveySetup d = setupDefaults(n);
  survey.instrumentMode = d.instrumentMode;
  survey.timeInc = d.timeInc;
  survey.wheelInc = d.wheelInc;
  survey.sequence = d.sequence;
  survey.component = d.component;
  survey.dipole = d.dipole;
  survey.sampperread = d.sampperread;
  survey.surveyLine = d.surveyLine;
  std::memcpy(survey.surLine, d.surLine, sizeof survey.surLine);
  survey.lineInc = d.lineInc;
  survey.lineDir = d.lineDir;
  survey.startStation = d.startStation;
  survey.stationInc = d.stationInc;
  survey.currStation = d.currStation;
}

int readsurvey(int n, int what) {
  std::string name = surveyFileName(n);
  if (what != 0) {
    // Written whole beside the old file and put in its place: a power cut
    // or a full disk while saving leaves the old setup or the new.
    pc::FILE* f = pc::freplace(name.c_str(), "w");
    return f && writeSetup(f) ? 1 : 0;
  }
  pc::ffblk blk;
  if (pc::findfirst(name.c_str(), &blk, pc::FA_NORMAL) != 0 || blk.ff_fsize <= 0) {
    initvalues(n);
    survey.instrumentModeSav = survey.instrumentMode;
    return 0;
  }
  pc::FILE* f = pc::fopen(name.c_str(), "r");
  if (!f) return 0;  // the setup in memory stays in force
  bool incrementRead = readSetup(f);
  pc::fclose(f);
  // A hand-edited file is brought within what the menus can give, so that
  // it shows in them and runs as a file they wrote would.
  limitSurveySetup(survey, setupDefaults(n));
  if (n == 0) survey.currStation = survey.startStation;
  survey.instrumentModeSav = survey.instrumentMode;
  // An increment the file did not give is still the one in memory, already
  // in distance units; only a stored tick count is turned into a distance.
  if (survey.instrumentMode == 1 && incrementRead)
    survey.stationInc = survey.wheelInc * survey.stationInc;
  limitStationInc(survey, setupDefaults(n).stationInc);
  return 0;
}
