// The machine without a screen: keys come from standard input (a pipe, a
// file, a script), decoded as a terminal's would be. What the status line
// would show of the ports goes to standard error, a line at each change.
#include <cstdio>
#include <string>

#include "platform/front/frontend.h"
#include "platform/front/key_front_end.h"
#include "platform/machine/endpoint.h"

namespace pc {

namespace {
class HeadlessBackend : public KeyFrontEnd {
 protected:
  void afterWake() override {
    KeyFrontEnd::afterWake();
    const int64_t now = nowMs();
    for (int i = 0; i < 4; ++i) {
      std::string state = portStateText(i, now);
      if (state == said_[i]) continue;
      said_[i] = state;
      if (SerialEndpoint* ep = portEndpoint(i))
        std::fprintf(stderr, "COM%d: %s: %s\n", i + 1, ep->describe().c_str(), state.c_str());
    }
  }
  int64_t frontDeadlineMs() override {
    int64_t keys = KeyFrontEnd::frontDeadlineMs();
    int64_t status = portStateChangeMs(nowMs());
    if (keys < 0) return status;
    return status >= 0 && status < keys ? status : keys;
  }

 private:
  std::string said_[4];
};
}  // namespace

std::unique_ptr<Backend> makeHeadlessBackend(const LaunchOptions&, std::string*) {
  return std::make_unique<HeadlessBackend>();
}

}  // namespace pc
