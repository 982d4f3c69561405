#include "platform/machine/machine.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "platform/machine/graphics.h"
#include "platform/machine/text_screen.h"

namespace pc {

namespace {
// A backend for the moments before a machine is set up: time stands still.
class NullBackend : public Backend {
 public:
  int64_t nowMs() override { return now; }
  int64_t localWallMs() override { return now; }
  // Jumps to the deadline, or 1 ms on when there is none ahead, so waitUntil comes to an end here
  // too.
  void idle(int64_t deadlineMs) override {
    if (deadlineMs > now)
      now = deadlineMs;
    else
      ++now;
  }
  int64_t now = 0;
};

NullBackend g_nullBackend;
Backend* g_backend = &g_nullBackend;
std::atomic<bool> g_halt{false};
int g_fruitless = 0;
constexpr int kIdlePolls = 4;  // fruitless polls in a row before the machine rests
int64_t g_lastRestMs = 0;
int64_t g_watchMs = -1;
HeldWrites g_held;
void (*g_wakeWatch)(int64_t nowMs) = nullptr;
void (*g_portPump)() = nullptr;
}  // namespace

void setHeldWrites(HeldWrites writes) {
  g_held = writes;
  heldWritesOut();
}
bool writesMayWait() {
  return g_held.flush && backend().showsHeldWrites();
}
bool flushHeldWrites() {
  return g_held.flush ? g_held.flush() : true;
}
void heldWritesShown() {
  if (g_held.shown) g_held.shown();
}

namespace {
// A screen kept before a held write: the text cells and the framebuffer.
struct KeptScreen {
  long mark = 0;
  unsigned long version = 0;
  size_t copy = 0;  // index of the copy in g_copies
};
struct ScreenCopy {
  uint16_t cells[kMaxRows][kMaxCols];
  std::vector<uint8_t> pixels;
};
std::vector<KeptScreen> g_kept;
std::vector<ScreenCopy> g_copies;  // kept from batch to batch, so their room is reused
size_t g_copiesUsed = 0;
// A batch of held writes keeps at most this much of screens (a graphic
// screen is up to 128 KiB): beyond it writes go out at once.
constexpr size_t kKeptScreenBytes = 4u << 20;
}  // namespace

bool keepScreenBeforeWrite(long mark) {
  const unsigned long version = console().version;
  if (!g_kept.empty() && g_kept.back().version == version) {
    g_kept.push_back({mark, version, g_kept.back().copy});
    return true;
  }
  const size_t each = sizeof(ScreenCopy::cells) + static_cast<size_t>(framebufferWidth()) *
                                                      static_cast<size_t>(framebufferHeight());
  if ((g_copiesUsed + 1) * each > kKeptScreenBytes) return false;
  if (g_copiesUsed == g_copies.size()) g_copies.emplace_back();
  ScreenCopy& c = g_copies[g_copiesUsed];
  std::memcpy(c.cells, console().cells, sizeof c.cells);
  copyFramebuffer(c.pixels);
  g_kept.push_back({mark, version, g_copiesUsed++});
  return true;
}

void heldWritesOut() {
  g_kept.clear();
  g_copiesUsed = 0;
}

void heldWritesRefused(long reachedEnd) {
  // The last write that began at or before the end: the first not whole.
  const KeptScreen* back = g_kept.empty() ? nullptr : &g_kept.front();
  for (const KeptScreen& k : g_kept)
    if (k.mark <= reachedEnd) back = &k;
  if (back) {
    const ScreenCopy& c = g_copies[back->copy];
    std::memcpy(console().cells, c.cells, sizeof c.cells);
    restoreFramebuffer(c.pixels);
    ++console().version;
  }
  heldWritesOut();
}

void setBackend(Backend* b) {
  // Null selects the stand-by back end, so backend() can always dereference the pointer.
  g_backend = b ? b : &g_nullBackend;
}
Backend& backend() {
  return *g_backend;
}

void requestHalt() {
  g_halt = true;
}
bool haltRequested() {
  return g_halt;
}
void clearHalt() {
  g_halt = false;
}

static void checkHalt() {
  if (g_halt) throw MachineHalt{};
}

void rest(int64_t deadlineMs) {
  checkHalt();
  // Writes are held only on a back end that shows them itself.
  const int64_t due = g_held.dueMs ? g_held.dueMs() : -1;
  if (due >= 0 && (deadlineMs < 0 || due < deadlineMs)) deadlineMs = due;
  backend().idle(deadlineMs);
  g_lastRestMs = backend().nowMs();
  if (due >= 0 && g_lastRestMs >= due) {
    flushHeldWrites();
    heldWritesShown();
  }
  if (g_wakeWatch) g_wakeWatch(g_lastRestMs);
  if (g_portPump) g_portPump();
  checkHalt();
}

void showScreenNow() {
  backend().showNow();
}

void watchClockUntil(int64_t ms) {
  g_watchMs = ms;
}

void notIdle() {
  g_fruitless = 0;
  const int64_t now = backend().nowMs();
  if (now - g_lastRestMs >= kServeEveryMs) rest(now);
}

void idlePoll() {
  // Three fruitless polls return at once; the fourth starts the count again and rests.
  if (++g_fruitless < kIdlePolls) return;
  g_fruitless = 0;
  const int64_t now = backend().nowMs();
  // At 100 with the watch set to 130 the rest lasts until 130; with a watch that has passed, or
  // none, until 105.
  rest(g_watchMs > now ? g_watchMs : now + kIdleQuantumMs);
}

void waitUntil(int64_t deadlineMs) {
  while (backend().nowMs() < deadlineMs) rest(deadlineMs);
  checkHalt();
}

void setWakeWatch(void (*watch)(int64_t nowMs)) {
  g_wakeWatch = watch;
}
void setPortPump(void (*pump)()) {
  g_portPump = pump;
}

void resetWaits() {
  clearHalt();
  g_fruitless = 0;
  g_lastRestMs = 0;
  g_watchMs = -1;
}

}  // namespace pc
