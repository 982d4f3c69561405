// What both real front ends share: the keys of the input, decoded and
// handed to the program, except those the front end keeps for the machine.
#pragma once
#include <vector>

#include "platform/key_decoder.h"
#include "platform/realtime_backend.h"

namespace pc {

class KeyFrontEnd : public RealtimeBackend {
 protected:
  int inputFd() const override { return inputOpen_ ? inputFd_ : -1; }
  void onInput(const unsigned char* bytes, int n) override;
  void onInputEnd() override { inputOpen_ = false; }
  int64_t frontDeadlineMs() override { return decoder_.deadlineMs(); }
  void afterWake() override;

  // Screenshot taken (path) or failed (path empty); the terminal rings then.
  virtual void screenshotTaken(const std::string& path, const std::string& error) {
    (void)path;
    (void)error;
  }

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
