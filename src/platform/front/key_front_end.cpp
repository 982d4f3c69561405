/*
 * Turns raw input into keys and sends each one to whoever claims it first: the derived front end,
 * then the machine, and last the program through its keyboard queue. Both new bytes and the
 * passing of time lead to the same delivery, since a lone Esc becomes a key only when its wait
 * runs out.
 */
#include "platform/front/key_front_end.h"

#include "platform/front/screenshot.h"
#include "platform/machine/endpoint.h"
#include "platform/machine/files.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/machine.h"
#include "platform/machine/trace.h"

namespace pc {

const std::vector<MachineKey>& machineKeys() {
  static const std::vector<MachineKey> keys = {
      {key::F6, "F6", "trigger", "trig", "trigger"},
      {key::F7, "F7", "marker", "mark", "marker"},
      {key::F8, "F8", "wheel tick", "tick", "wheel"},
      {key::F9, "F9", "auto wheel", "auto", "autowheel"},
      {key::F10, "F10", "GPS fix", "fix", "gpsfix"},
      {kScanF12, "F12", "screenshot", "png", ""},
  };
  return keys;
}

bool machineKey(const DosKey& k, std::string* screenshotPath, std::string* error) {
  // A byte code may have the same number as a scan code, so only extended keys are compared.
  if (!k.extended) return false;
  for (const MachineKey& m : machineKeys()) {
    if (m.scan != k.code) continue;
    if (*m.control)
      runControl(m.control);
    else
      *screenshotPath = writeNewScreenshot(workingDirectory(), error);
    return true;
  }
  return false;
}

void KeyFrontEnd::deliver(const std::vector<DosKey>& keys) {
  for (const DosKey& k : keys) {
    if (frontKey(k)) continue;
    std::string path, error;
    if (machineKey(k, &path, &error)) {
      if (k.code == kScanF12) screenshotTaken(path, error);
      continue;
    }
    traceKey(k.extended, k.code, nowMs());
    if (k.extended)
      pushExtendedKey(k.code);
    else
      pushKey(k.code);
  }
}

void KeyFrontEnd::onInput(const unsigned char* bytes, int n) {
  keys_.clear();
  decoder_.feed(bytes, n, nowMs(), keys_);
  for (const ModeReport& report : decoder_.takeModeReports()) modeReported(report);
  deliver(keys_);
}

void KeyFrontEnd::afterWake() {
  keys_.clear();
  // Once the input is closed no byte can complete a sequence; INT64_MAX lies past any deadline, so
  // a pending Esc is delivered now.
  decoder_.expire(inputOpen_ ? nowMs() : INT64_MAX, keys_);
  deliver(keys_);
  if (!inputOpen_ && keysWaiting() == 0) requestHalt();
}

}  // namespace pc
