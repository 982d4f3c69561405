// Arbitrary file requests from the PC to the logger's Upload Files, after a
// real handshake with the simulated PC: every file fetched arrives whole and
// as it is on disk, no request touches a file, and Esc brings the logger
// back to its menu. Input: a byte for the files offered (how many, their
// sizes), then requests as they are typed, each ended by "+".
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "core/model.h"
#include "fuzz_input.h"
#include "sim/pc_peer.h"
#include "sim_machine.h"

namespace {
constexpr size_t kRequestKept = 7;  // characters of a request the logger keeps
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The machine's files in memory where the host has room there: each
  // input writes, lists and deletes a few.
  if (::access("/dev/shm", W_OK) == 0) setenv("TMPDIR", "/dev/shm", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t shape = in.byte();
  sim::PcPeerOptions o;
  std::string request;
  while (!in.empty() && o.requests.size() < 6) {
    const char c = static_cast<char>(in.byte());
    if (c == '+') {
      o.requests.push_back(request);
      request.clear();
    } else if (request.size() < 16) {
      request += c;
    }
  }
  if (!request.empty()) o.requests.push_back(request);
  // The logger takes the first seven digits and signs of a request and skips
  // the rest (noise on the line); the simulated PC fetches only a request
  // that is a plain number. So that both agree on which requests fetch a
  // file, a request whose digits make a number has its noise or its digits
  // taken out.
  const int count = 1 + shape % 3;
  for (std::string& r : o.requests) {
    std::string digits, noise;
    for (char c : r) (c == '-' || (c >= '0' && c <= '9') ? digits : noise) += c;
    const long n = std::strtol(digits.substr(0, kRequestKept).c_str(), nullptr, 10);
    if (n >= 1 && n <= count) r = digits == r ? std::to_string(n) : noise;
  }

  // One machine for every input, the logger on the fuzzer's own thread.
  static SimMachine m(pc::ProgramRuns::OnCallersThread);
  m.reset();
  auto* pc = m.attach(0, std::make_unique<sim::PcPeer>(o));
  std::map<std::string, std::string> files;
  for (int i = 0; i < count; ++i) {
    std::string name = std::string(1, static_cast<char>('A' + i)) + "." + thisModel().dataExtension;
    std::string bytes(static_cast<size_t>((shape >> (2 + 2 * i)) & 3) * 37,
                      static_cast<char>('a' + i));
    m.writeFile(name, bytes);
    files[name] = bytes;
  }
  m.start();
  FUZZ_CHECK(m.waitForText("Upload Files"));
  m.press(Key::Down, 4);
  m.press(Key::Enter);
  using Phase = pcside::UploadClient::Phase;
  const auto phase = [&] { return pc->client().phase(); };
  m.waitUntil([&] { return (phase() == Phase::Ready && pc->done()) || phase() == Phase::Failed; },
              200000, "the PC to make its requests");
  for (const auto& f : pc->fetched()) {
    auto it = files.find(f.name);
    FUZZ_CHECK(it != files.end());
    FUZZ_CHECK(it->second == f.bytes);
  }
  m.advance(50);
  m.press(Key::Esc);
  m.advance(50);
  if (m.showsText("press any key")) m.press(Key::Enter);
  const bool back = m.waitForFrameRow(11, "Delete Files", 60000);
  if (!back) std::fprintf(stderr, "%s\n", m.dump().c_str());
  FUZZ_CHECK(back);
  for (const auto& [name, bytes] : files) FUZZ_CHECK(m.readFile(name) == bytes);
  return 0;
}
