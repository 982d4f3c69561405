// What both real front ends share: the keys of the input, decoded and
// handed to the program, except those the front end keeps for the machine.
#pragma once
#include <string>
#include <vector>

#include "platform/front/key_decoder.h"
#include "platform/host/realtime_backend.h"

namespace pc {

// The keys the terminal keeps for the machine, in the order the help, the
// README and the status line show them.
struct MachineKey {
  int scan;             // extended key scan code
  const char* key;      // "F6"
  const char* label;    // what it does ("trigger")
  const char* brief;    // the same where room is short ("trig")
  const char* control;  // the control it runs (registerControl), or "" for the screenshot
};
const std::vector<MachineKey>& machineKeys();

class KeyFrontEnd : public RealtimeBackend {
 protected:
  int inputFd() const override { return inputOpen_ ? inputFd_ : -1; }
  void onInput(const unsigned char* bytes, int n) override;
  // The input ended: once the program has taken every key that came, the
  // machine is shut down as the operator's own exit would.
  void onInputEnd() override { inputOpen_ = false; }
  int64_t frontDeadlineMs() override { return decoder_.deadlineMs(); }
  void afterWake() override;

  // Screenshot taken (path) or failed (path empty, and why).
  virtual void screenshotTaken(const std::string& path, const std::string& error) {
    (void)path;
    (void)error;
  }
  // A key the front end takes for itself before the machine and the
  // program see it (true: taken).
  virtual bool frontKey(const DosKey& k) {
    (void)k;
    return false;
  }
  // The terminal answered a question about one of its modes.
  virtual void modeReported(const ModeReport& report) { (void)report; }

  int inputFd_ = 0;
  bool inputOpen_ = true;

 private:
  void deliver(const std::vector<DosKey>& keys);
  KeyDecoder decoder_;
  std::vector<DosKey> keys_;
};

// F6 trigger, F7 marker, F8 wheel tick, F9 automatic wheel, F10 GPS fix off and
// on, F12 screenshot.
// Returns true when the key belongs to the machine, not the program.
bool machineKey(const DosKey& k, std::string* screenshotPath, std::string* error);

}  // namespace pc
