// Arbitrary bytes as the logger's answers to the PC's side of the upload:
// the client never reads past what it was given, its phase and counts stay
// consistent, and once ready it fetches what the catalogue offers. Input: a
// byte for the PC's fastest speed, then the logger's bytes, where a byte 0xFF
// and the one after it are a pause of that many times 40 ms.
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "pcside/upload_client.h"

namespace {
class NullLine : public pcside::Line {
 public:
  void send(const std::string& bytes) override { sent += bytes.size(); }
  void setSpeed(int baud) override { FUZZ_CHECK(pcside::speedIndex(baud) != 0); }
  size_t sent = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  NullLine line;
  const int fastest = 1 + in.byte() % pcside::kSlowestIndex;
  pcside::UploadClient client(line, fastest);
  long delivered = 0;
  client.onData = [&](const uint8_t*, size_t n) { delivered += static_cast<long>(n); };
  int64_t now = 0;
  client.start(now);
  int fetches = 0;
  while (!in.empty()) {
    int pause = 0;
    const std::string piece = in.piece(&pause);
    client.received(reinterpret_cast<const uint8_t*>(piece.data()), piece.size(), now);
    now += pause * 40;
    client.tick(now);
    FUZZ_CHECK(client.fileReceived() >= 0);
    FUZZ_CHECK(client.fileReceived() <= client.fileSize() || client.fileSize() == 0);
    if (client.phase() == pcside::UploadClient::Phase::Ready && fetches < 8) {
      const auto& cat = client.catalogue();
      FUZZ_CHECK(!cat.empty() || !client.fetch(1, now));
      if (!cat.empty()) {
        FUZZ_CHECK(client.fetch(cat[fetches % cat.size()].number, now));
        ++fetches;
      }
    }
    const int64_t next = client.nextDeadlineMs();
    FUZZ_CHECK(next == -1 || next >= 0);
  }
  for (const auto& e : client.catalogue()) {
    FUZZ_CHECK(e.size >= 0);
    FUZZ_CHECK(e.name.size() <= e.field.size());
  }
  return 0;
}
