// The machine without a screen: keys come from standard input (a pipe, a
// file, a script), decoded as a terminal's would be.
#include "platform/frontend.h"
#include "platform/key_front_end.h"

namespace pc {

namespace {
class HeadlessBackend : public KeyFrontEnd {};
}  // namespace

std::unique_ptr<Backend> makeHeadlessBackend(const LaunchOptions&, std::string*) {
  return std::make_unique<HeadlessBackend>();
}

}  // namespace pc
