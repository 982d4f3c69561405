// Temporary front ends until the terminal front end lands.
#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "platform/realtime_backend.h"

namespace pc {

namespace {
// Stands in for both the terminal and the headless front end: each byte of standard input goes
// undecoded to pushKey(), and the launch options are ignored.
class PlainBackend : public RealtimeBackend {
 protected:
  int inputFd() const override { return closed_ ? -1 : 0; }
  void onInput(const unsigned char* bytes, int n) override {
    // A call without bytes ends the input for good: inputFd() gives -1 from then on, since nothing
    // clears closed_.
    if (n == 0) closed_ = true;
    for (int i = 0; i < n; ++i) pushKey(bytes[i]);
  }
  bool closed_ = false;
};
}  // namespace

std::unique_ptr<Backend> makeTerminalBackend(const LaunchOptions&, std::string*) {
  return std::make_unique<PlainBackend>();
}
std::unique_ptr<Backend> makeHeadlessBackend(const LaunchOptions&, std::string*) {
  return std::make_unique<PlainBackend>();
}
// Nothing to restore: PlainBackend leaves the terminal's modes as they are.
void shutdownFrontEnd() {}
bool writeScreenshot(const std::string&, std::string* error) {
  if (error) *error = "screenshots are not available";
  return false;
}

}  // namespace pc
