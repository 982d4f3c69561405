// Traced sessions as regression tests: every trace under tests/data/traces/
// made with this edition is replayed on the simulated machine (its files,
// its ports' bytes and its keys at their machine times), and the screen at
// its last key and the files it wrote must be what the traced session left
// (NAME.trace.expect). A trace of a real meter becomes a test by copying its
// two files there.
#include "sim/replay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "core/build.h"
#include "platform/machine/trace.h"
#include "sim_machine.h"

namespace {

std::string shown(const std::string& row) {
  return pc::traceQuote(row);
}

void replay(const std::string& path) {
  pc::Trace trace;
  std::string error;
  ASSERT_TRUE(pc::readTrace(path, &trace, &error)) << error;
  pc::TraceExpect want;
  ASSERT_TRUE(pc::readTraceExpect(path + ".expect", &want, &error)) << error;

  SimMachine m(trace.wallStartMs);
  for (const auto& f : trace.files) m.writeFile(f.name, f.content);
  for (const auto& [name, size] : trace.found)
    if (!m.fileExists(name)) m.writeFile(name, std::string(static_cast<size_t>(size), ' '));
  bool used[4] = {};
  for (const auto& e : trace.events)
    if (e.port >= 0) used[e.port] = true;
  for (int p = 0; p < 4; ++p)
    if (used[p]) m.attach(p, std::make_unique<sim::ReplayLine>(trace, p, trace.ports[p]));

  // The program wakes when the traced one woke, and only then: at every
  // time in the trace. Keys that came together reach it together.
  std::map<int64_t, std::vector<int>> keys;
  for (const auto& e : trace.events) {
    keys[e.ms];
    if (e.kind == pc::TraceEvent::Key)
      keys[e.ms].push_back(e.extended ? Key::kExt | e.code : e.code);
  }
  m.start();
  std::vector<std::string> screen;
  pc::VirtualBackend& b = m.backend();
  for (const auto& [ms, group] : keys) {
    if (m.ended()) break;
    b.setNow(ms);
    if (ms == want.screenAtMs)
      for (int r = 1; r <= static_cast<int>(want.screen.size()); ++r) screen.push_back(m.row(r));
    for (int k : group) m.queueKey(k);
    // Rests that end at once (a look, a deadline already past) end at once here too.
    for (int i = 0; i < 100000 && !m.ended(); ++i) {
      b.resume();
      const int64_t d = b.waitDeadline();
      if (d < 0 || d > ms) break;
    }
  }
  if (!m.ended()) b.halt();  // the session ended here: its input ended, or a signal came

  ASSERT_EQ(screen.size(), want.screen.size());
  for (size_t r = 0; r < screen.size(); ++r)
    EXPECT_EQ(shown(screen[r]), shown(want.screen[r])) << "screen row " << r + 1;
  for (const auto& f : want.files) {
    SCOPED_TRACE(f.name);
    ASSERT_TRUE(m.fileExists(f.name));
    std::string got = m.readFile(f.name);
    if (got == f.content) continue;
    size_t at = 0;
    while (at < got.size() && at < f.content.size() && got[at] == f.content[at]) ++at;
    ADD_FAILURE() << "differs from byte " << at << ": " << shown(got.substr(at, 44)) << " against "
                  << shown(f.content.substr(at, 44));
  }
}

// FIELDLOGGER_TRACE=FILE replays that trace instead (a user's own, before
// it is copied here).
TEST(TracedSessions, ReplayLeavesWhatTheSessionLeft) {
  int replayed = 0;
  const char* one = std::getenv("FIELDLOGGER_TRACE");
  std::vector<std::filesystem::path> paths;
  if (one && *one)
    paths.push_back(one);
  else
    for (const auto& entry : std::filesystem::directory_iterator(TRACE_DIR))
      paths.push_back(entry.path());
  for (const auto& p : paths) {
    const std::filesystem::directory_entry entry(p);
    const std::string path = entry.path().string();
    if (entry.path().extension() != ".trace") continue;
    pc::Trace trace;
    std::string error;
    ASSERT_TRUE(pc::readTrace(path, &trace, &error)) << error;
    if (trace.edition != editionName) continue;
    SCOPED_TRACE(entry.path().filename().string());
    replay(path);
    ++replayed;
  }
  if (replayed == 0) GTEST_SKIP() << "no trace of " << editionName;
}

}  // namespace
