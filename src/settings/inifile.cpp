#include "settings/inifile.h"

#include "core/logger_settings.h"
#include "core/model.h"
#include "settings/file_values.h"
#include "settings/logger_limits.h"

const char* iniFileName() {
  return thisModel().settingsFile;
}

namespace {

// Only the VX46 has channels five and six.
bool hasSixChannels() {
  return thisModel().separations;
}

bool readGraphicSettings(pc::FILE* f) {
  return readValue(f, cfg.chte) && readValue(f, cfg.chbl) && readValue(f, cfg.chthree) &&
         readValue(f, cfg.chfour) &&
         (!hasSixChannels() || (readValue(f, cfg.chfive) && readValue(f, cfg.chsix))) &&
         readValue(f, cfg.rmin) && readValue(f, cfg.rmax);
}

void readSettings(pc::FILE* f) {
  // The graphic group is present only when the display type just read asks for it.
  (void)(readValue(f, cfg.unitType) && readValue(f, cfg.portType) && readValue(f, cfg.audioType) &&
         readValue(f, cfg.pauseKey) && readValue(f, cfg.displayType) &&
         (cfg.displayType <= 0 || readGraphicSettings(f)) && readValue(f, cfg.stategps) &&
         readValue(f, cfg.portTypeGps) && readValue(f, cfg.baudgps) &&
         readValue(f, cfg.databitgps) && readValue(f, cfg.paritygps) &&
         readValue(f, cfg.stopbitgps));
}

// Writes and closes the file; true when all of it was written.
bool writeSettings(pc::FILE* f) {
  bool ok = true;
  ok &= writeLine(f, cfg.unitType);
  ok &= writeLine(f, cfg.portType);
  ok &= writeLine(f, cfg.audioType);
  ok &= writeLine(f, cfg.pauseKey);
  ok &= writeLine(f, cfg.displayType);
  if (cfg.displayType > 0) {
    ok &= writeLine(f, cfg.chte);
    ok &= writeLine(f, cfg.chbl);
    ok &= writeLine(f, cfg.chthree);
    ok &= writeLine(f, cfg.chfour);
    if (hasSixChannels()) {
      ok &= writeLine(f, cfg.chfive);
      ok &= writeLine(f, cfg.chsix);
    }
    ok &= writeLine(f, cfg.rmin);
    ok &= writeLine(f, cfg.rmax);
  }
  ok &= writeLine(f, cfg.stategps);
  ok &= writeLine(f, cfg.portTypeGps);
  ok &= writeLine(f, cfg.baudgps);
  ok &= writeLine(f, cfg.databitgps);
  ok &= writeLine(f, cfg.paritygps);
  ok &= writeLine(f, cfg.stopbitgps);
  // A file that could not be written whole is not put in place: the old
  // one stays, and the settings in memory stay in force.
  return pc::fclose(f) == 0 && ok;
}

}  // namespace

void inifile(int what) {
  const char* name = iniFileName();
  if (what == 0) {
    pc::ffblk blk;
    if (pc::findfirst(name, &blk, pc::FA_NORMAL) != 0) return;
    pc::FILE* f = pc::fopen(name, "r");
    if (!f) return;
    readSettings(f);
    pc::fclose(f);
    // A hand-edited file is brought within what the menus can give.
    limitLoggerSettings();
    return;
  }
  // Written whole beside the old file and put in its place, so that a
  // power cut while saving leaves the old settings or the new.
  pc::FILE* f = pc::freplace(name, "w");
  if (!f) return;
  writeSettings(f);
}
