// The upload on the simulated line, at each speed the two sides can agree:
// how much of the line's time carries file bytes while a file goes out
// (goal: at least 95 % at every speed). The logger (the VX57alg edition)
// runs on the simulated machine; the simulated PC fetches one file.
//
//   build/tests/bench_upload_line [BYTES]
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "pcside/upload_client.h"
#include "platform/machine/endpoint.h"
#include "sim/pc_peer.h"
#include "sim_machine.h"

int main(int argc, char** argv) {
  const size_t size = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 65536;
  std::string data;
  for (size_t i = 0; i < size; ++i) data += static_cast<char>((i * 7919) & 0xFF);
  bool allMet = true;
  std::printf("upload of %zu bytes on the simulated line\n", size);
  for (int index = 1; index <= pcside::kSlowestIndex; ++index) {
    sim::PcPeerOptions o;
    o.fastestIndex = index;
    o.requests = {"1"};
    SimMachine m;
    auto* pc = m.attach(0, std::make_unique<sim::PcPeer>(o));
    m.writeFile("BENCH.R57", data);
    m.start();
    m.waitForText("Upload Files");
    m.press(Key::Down, 4);
    m.press(Key::Enter);
    const int64_t limit = 60000 + static_cast<int64_t>(size) * 2;
    m.waitUntil([&] { return pc->done(); }, limit, "the file");
    if (pc->fetched().empty() || pc->fetched()[0].bytes != data) {
      std::printf("  %6d baud: the file did not arrive whole\n", pcside::kSpeedOfIndex[index]);
      allMet = false;
      continue;
    }
    const auto& f = pc->fetched()[0];
    const int baud = pc->client().baud();
    const int64_t byteUs = pc::byteTimeUs(baud);
    const double lineUs = static_cast<double>(f.lastByteUs - f.firstByteUs + byteUs);
    const double share = 100.0 * static_cast<double>(size) * static_cast<double>(byteUs) / lineUs;
    std::printf(
        "  %6d baud: %8.2f s for the file, %8.0f bytes/s, line time carrying file bytes "
        "%5.1f %% (goal >= 95 %%)\n",
        baud, lineUs / 1e6, static_cast<double>(size) / (lineUs / 1e6), share);
    if (share < 95.0) allMet = false;
    m.press(Key::Esc);
  }
  std::printf("%s\n", allMet ? "goal met at every speed" : "goal NOT met");
  return allMet ? 0 : 1;
}
