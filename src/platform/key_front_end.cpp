/*
 * Turns input bytes into keys and sorts them: machineKey() acts on the machine's own, and
 * deliver() pushes the others to the program. Bytes just read and keys the decoder gives out after
 * a wake take the same path.
 */
#include "platform/key_front_end.h"

#include "platform/endpoint.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/screenshot.h"

namespace pc {

bool machineKey(const DosKey& k, std::string* screenshotPath, std::string* error) {
  // Codes of plain and extended keys can overlap, so plain characters leave before the switch
  // compares codes.
  if (!k.extended) return false;
  switch (k.code) {
    case key::F6:
      runControl("trigger");
      return true;
    case key::F7:
      runControl("marker");
      return true;
    case key::F8:
      runControl("wheel");
      return true;
    case key::F9:
      runControl("autowheel");
      return true;
    case key::F10:
      runControl("gpsfix");
      return true;
    case kScanF12:
      *screenshotPath = writeNewScreenshot(workingDirectory(), error);
      return true;
    default:
      return false;
  }
}

void KeyFrontEnd::deliver(const std::vector<DosKey>& keys) {
  for (const DosKey& k : keys) {
    std::string path, error;
    if (machineKey(k, &path, &error)) {
      // F12 alone has a result to report; the other machine keys are done once runControl()
      // returns.
      if (k.code == kScanF12) screenshotTaken(path, error);
      continue;
    }
    if (k.extended)
      pushExtendedKey(k.code);
    else
      pushKey(k.code);
  }
}

void KeyFrontEnd::onInput(const unsigned char* bytes, int n) {
  keys_.clear();
  decoder_.feed(bytes, n, nowMs(), keys_);
  deliver(keys_);
}

void KeyFrontEnd::afterWake() {
  keys_.clear();
  decoder_.expire(nowMs(), keys_);
  deliver(keys_);
}

}  // namespace pc
