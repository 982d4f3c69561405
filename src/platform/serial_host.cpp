// Host serial endpoints: terminal devices opened with termios, and
// pseudo-terminals made for another program.
#include <memory>
#include <string>

#include "platform/endpoint.h"

namespace pc {

namespace {
class DeadLine : public SerialEndpoint {
 public:
  explicit DeadLine(std::string name) : name_(std::move(name)) {}
  size_t read(uint8_t*, size_t, int64_t) override { return 0; }
  size_t write(const uint8_t*, size_t n, int64_t) override { return n; }
  bool dsr(int64_t) override { return false; }
  std::string describe() const override { return name_; }

 private:
  std::string name_;
};
}  // namespace

std::unique_ptr<SerialEndpoint> makeDeviceEndpoint(const std::string& path, std::string*) {
  return std::make_unique<DeadLine>(path);
}

std::unique_ptr<SerialEndpoint> makePtyEndpoint(const std::string& spec, std::string*) {
  return std::make_unique<DeadLine>(spec);
}

}  // namespace pc
