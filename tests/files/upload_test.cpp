// The upload on the simulated machine: the simulated PC (the PC's side of
// the protocol that vxupload runs) or a scripted line on COM1.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "core/model.h"
#include "scripted_line.h"
#include "sim/pc_peer.h"
#include "sim_machine.h"

namespace {

using Phase = pcside::UploadClient::Phase;

std::string ext() {
  return std::string(".") + thisModel().dataExtension;
}

// Byte i is (i * 131 + seed * 17) modulo 256, so seed 1 starts 17, 148, 23. As 131 is odd, 256
// bytes in a row take every value once, control bytes and protocol letters among them; small seeds
// that differ give different content, so a mixed-up file shows.
std::string bytesOf(size_t n, int seed) {
  std::string s;
  for (size_t i = 0; i < n; ++i)
    s += static_cast<char>((i * 131 + static_cast<size_t>(seed) * 17) & 0xFF);
  return s;
}

// The tests write their files before this call, which starts the machine. A failed ASSERT leaves
// only this helper, not the test that called it.
void toUpload(SimMachine& m) {
  m.start();
  ASSERT_TRUE(m.waitForText("Upload Files"));
  m.press(Key::Down, 4);
  m.press(Key::Enter);
}

// Back in the main menu with the port closed and no list file left.
void expectCleanEnd(SimMachine& m) {
  ASSERT_TRUE(m.waitForFrameRow(11, "Delete Files"));
  EXPECT_FALSE(m.fileExists("filename.$$$"));
}

struct UploadRig {
  SimMachine m;
  // Borrowed: the machine takes ownership in attach, so the pointer is good only as long as m.
  sim::PcPeer* pc = nullptr;

  explicit UploadRig(const sim::PcPeerOptions& o) {
    pc = m.attach(0, std::make_unique<sim::PcPeer>(o));
  }
  // True means that the PC has stopped, by finishing or by failing, so a caller still has to look
  // at the phase or the fetched files. Counting failure as an end spares waiting out the limit.
  bool fetchAll(int64_t limitMs = 120000) {
    return m.waitUntil([&] { return pc->done() || pc->client().phase() == Phase::Failed; }, limitMs,
                       "the PC to make its requests");
  }
  // Speeds the logger's port was set to after its probe of its own speeds.
  std::vector<int> speedsAfterProbe() const {
    std::vector<int> out;
    // The flag is tested before it is set, so the first speed other than 9600 is itself left out:
    // 9600, 115200, 9600, 57600 gives 9600, 57600. A port that never left 9600 gives an empty
    // list.
    bool probed = false;
    for (auto& [at, baud] : pc->loggerSpeeds()) {
      if (probed) out.push_back(baud);
      if (baud != 9600) probed = true;
    }
    return out;
  }
};

TEST(Upload, FetchesFilesInTurnAtTheFastestSpeed) {
  sim::PcPeerOptions o;
  o.requests = {"1", "2", "3"};
  UploadRig rig(o);
  rig.m.writeFile("A" + ext(), bytesOf(2000, 1));
  rig.m.writeFile("B" + ext(), bytesOf(50, 2));
  rig.m.writeFile("C" + ext(), "");
  toUpload(rig.m);
  ASSERT_TRUE(rig.m.waitForFrameRow(12, "   Waiting for PC   "));
  ASSERT_TRUE(rig.fetchAll());
  const auto& cat = rig.pc->client().catalogue();
  ASSERT_EQ(cat.size(), 3u);
  // The name is padded with blanks to 12 characters: one letter, four for the extension with its
  // dot, seven blanks.
  EXPECT_EQ(cat[0].field, "A" + ext() + "       ");
  EXPECT_EQ(cat[0].size, 2000);
  EXPECT_EQ(cat[2].size, 0);
  EXPECT_EQ(rig.pc->client().baud(), 115200);
  ASSERT_EQ(rig.pc->fetched().size(), 3u);
  EXPECT_TRUE(rig.pc->fetched()[0].bytes == bytesOf(2000, 1));
  EXPECT_TRUE(rig.pc->fetched()[1].bytes == bytesOf(50, 2));
  EXPECT_EQ(rig.pc->fetched()[2].bytes, "");
  EXPECT_EQ(rig.pc->strayBytes(), 0u);
  ASSERT_TRUE(rig.m.waitForFrameRow(11, "  Waiting for file  "));
  EXPECT_TRUE(rig.m.showsText("   <ESC> to exit    "));
  // Seeing the list file here gives its absence in expectCleanEnd a meaning: leaving the upload
  // removed it.
  EXPECT_TRUE(rig.m.fileExists("filename.$$$"));
  rig.m.press(Key::Esc);
  expectCleanEnd(rig.m);
  EXPECT_FALSE(rig.pc->client().phase() == Phase::Failed);
}

// Which trials run: the slower of the two fastest speeds first, then down
// to 9600 baud, each started at 9600.
TEST(Upload, SpeedTrials) {
  struct Case {
    const char* what;
    // An index, not a baud rate, where a lower number is faster: 1 lets the trials begin at
    // 115200, 5 leaves just 9600.
    int pcFastest;
    std::set<int> dead, loggerRefuses;
    int agreed;
    std::vector<int> loggerSpeeds;  // after the logger's probe
  };
  // Each trial adds two entries, the return to 9600 and the speed tried. With 115200 dead the list
  // is 9600, 115200, 9600, 57600; a trial of 9600 itself adds 9600 twice, so five trials make the
  // ten entries of the last case.
  const Case cases[] = {
      {"a 9600-only PC", 5, {}, {}, 9600, {9600, 9600}},
      {"a failed first trial", 1, {115200}, {}, 57600, {9600, 115200, 9600, 57600}},
      {"a logger port without 115200", 1, {}, {115200}, 57600, {9600, 57600}},
      {"only 9600 carries",
       1,
       {115200, 57600, 38400, 19200},
       {},
       9600,
       {9600, 115200, 9600, 57600, 9600, 38400, 9600, 19200, 9600, 9600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::PcPeerOptions o;
    o.fastestIndex = c.pcFastest;
    o.deadSpeeds = c.dead;
    o.loggerRefuses = c.loggerRefuses;
    o.requests = {"1"};
    UploadRig rig(o);
    rig.m.writeFile("SURVEY" + ext(), bytesOf(300, 4));
    toUpload(rig.m);
    ASSERT_TRUE(rig.fetchAll(200000));
    EXPECT_EQ(rig.pc->client().baud(), c.agreed);
    EXPECT_EQ(rig.speedsAfterProbe(), c.loggerSpeeds);
    ASSERT_EQ(rig.pc->fetched().size(), 1u);
    EXPECT_TRUE(rig.pc->fetched()[0].bytes == bytesOf(300, 4));
    rig.m.press(Key::Esc);
    expectCleanEnd(rig.m);
  }
}

// "1", "2", "+" fetch the twelfth file; 0, a negative number and a number
// past the catalogue only redraw the waiting box.
TEST(Upload, RequestsByNumber) {
  sim::PcPeerOptions o;
  o.fastestIndex = 5;
  // With twelve files, 13 is the first number past the end; of the five requests only "12" sends a
  // file.
  o.requests = {"0", "-3", "13", "12", "12345678"};
  UploadRig rig(o);
  for (int i = 1; i <= 12; ++i) {
    char name[16];
    // Two digits keep name order and number order the same; with F1 to F12, F10 would sort before
    // F2.
    std::snprintf(name, sizeof name, "F%02d", i);
    rig.m.writeFile(name + ext(), bytesOf(40 + static_cast<size_t>(i), i));
  }
  toUpload(rig.m);
  ASSERT_TRUE(rig.m.waitUntil([&] { return rig.pc->client().phase() == Phase::Ready; }, 60000,
                              "the catalogue"));
  const unsigned long bells = rig.m.bells();
  ASSERT_TRUE(rig.fetchAll());
  ASSERT_TRUE(rig.m.waitForFrameRow(11, "  Waiting for file  "));
  ASSERT_EQ(rig.pc->fetched().size(), 1u);
  EXPECT_EQ(rig.pc->fetched()[0].name, "F12" + ext());
  EXPECT_TRUE(rig.pc->fetched()[0].bytes == bytesOf(52, 12));
  EXPECT_EQ(rig.pc->strayBytes(), 0u);
  // The box of every request, the twelfth file's among them.
  rig.m.advance(500);
  EXPECT_EQ(rig.m.bells() - bells, 5u);
  rig.m.press(Key::Esc);
  expectCleanEnd(rig.m);
}

// Two files whose names differ only in case are offered by their own
// names, and each request sends the bytes of the file its line names.
TEST(Upload, TwinsInCaseAreOfferedApart) {
  sim::PcPeerOptions o;
  o.fastestIndex = 5;
  // Asked for in reverse, which shows that fetched() follows the requests and not the catalogue:
  // its first entry is the second file offered.
  o.requests = {"2", "1"};
  UploadRig rig(o);
  std::string lower = ext();
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  rig.m.writeFile("A" + ext(), bytesOf(400, 1));
  rig.m.writeFile("a" + lower, bytesOf(300, 2));
  toUpload(rig.m);
  ASSERT_TRUE(rig.fetchAll());
  const auto& cat = rig.pc->client().catalogue();
  ASSERT_EQ(cat.size(), 2u);
  EXPECT_EQ(cat[0].field, "A" + ext() + "       ");
  EXPECT_EQ(cat[0].size, 400);
  EXPECT_EQ(cat[1].field, "a" + lower + "       ");
  EXPECT_EQ(cat[1].size, 300);
  ASSERT_EQ(rig.pc->fetched().size(), 2u);
  EXPECT_EQ(rig.pc->fetched()[0].name, "a" + lower);
  EXPECT_TRUE(rig.pc->fetched()[0].bytes == bytesOf(300, 2));
  EXPECT_EQ(rig.pc->fetched()[1].name, "A" + ext());
  EXPECT_TRUE(rig.pc->fetched()[1].bytes == bytesOf(400, 1));
  ASSERT_TRUE(rig.m.waitForFrameRow(11, "  Waiting for file  "));
  rig.m.press(Key::Esc);
  expectCleanEnd(rig.m);
}

// A file below 100 bytes climbs a percent a byte; larger ones reach 100 %.
TEST(Upload, ProgressLine) {
  sim::PcPeerOptions o;
  o.requests = {"1", "2"};
  o.requestGapMs = 2000;
  UploadRig rig(o);
  // 37 bytes at a percent each stop at 37 %, so the wait for 100 % below can be met only by the
  // second file.
  rig.m.writeFile("A" + ext(), bytesOf(37, 5));
  rig.m.writeFile("B" + ext(), bytesOf(4321, 6));
  toUpload(rig.m);
  ASSERT_TRUE(rig.m.waitForFrameRow(11, "   Transferring:    ", 60000));
  EXPECT_EQ(rig.m.frameText(12, 3, 20), "       A" + ext() + "        ");
  ASSERT_TRUE(rig.m.waitForFrameRow(13, "        37%", 10000));
  ASSERT_TRUE(rig.m.waitForFrameRow(13, "        100%", 10000));
  ASSERT_TRUE(rig.fetchAll());
  EXPECT_TRUE(rig.pc->fetched()[1].bytes == bytesOf(4321, 6));
  rig.m.press(Key::Esc);
  expectCleanEnd(rig.m);
}

TEST(Upload, EscWhileWaitingForThePcOrDuringAFile) {
  {
    sim::PcPeerOptions o;
    o.startMs = 10'000'000;  // no PC calls
    UploadRig rig(o);
    rig.m.writeFile("A" + ext(), "x");
    toUpload(rig.m);
    // Five seconds into the minute, so that the end comes from Esc and not from the wait running
    // out.
    ASSERT_TRUE(rig.m.waitForFrameRow(13, "   5 of 60 seconds  ", 10000));
    const unsigned long bells = rig.m.bells();
    rig.m.press(Key::Esc);
    expectCleanEnd(rig.m);
    EXPECT_EQ(rig.m.bells() - bells, 1u);
  }
  {
    sim::PcPeerOptions o;
    o.fastestIndex = 5;
    o.requests = {"1"};
    UploadRig rig(o);
    // At 9600 baud, about 960 bytes a second, this file takes some 20 seconds, which leaves time
    // to press Esc at 10 %.
    rig.m.writeFile("BIG" + ext(), bytesOf(20000, 7));
    toUpload(rig.m);
    ASSERT_TRUE(rig.m.waitForFrameRow(13, "        10%", 60000));
    rig.m.press(Key::Esc);
    expectCleanEnd(rig.m);
    // The PC's clock runs on while the logger has its port closed.
    rig.m.advance(6000);
    // The PC takes a file as cut short only after some quiet time, so it has to be brought up to
    // date before its phase is read.
    rig.pc->catchUp();
    ASSERT_EQ(rig.pc->client().phase(), Phase::Failed);
    EXPECT_EQ(rig.pc->client().failure(), pcside::UploadClient::Failure::ShortFile);
    EXPECT_LT(rig.pc->fetched()[0].bytes.size(), 20000u);
  }
}

TEST(Upload, NoPcCantEstablishConnection) {
  sim::PcPeerOptions o;
  o.startMs = 10'000'000;
  UploadRig rig(o);
  rig.m.writeFile("A" + ext(), "x");
  toUpload(rig.m);
  ASSERT_TRUE(rig.m.waitForFrameRow(12, "  Can't establish   ", 70000));
  EXPECT_GE(rig.m.now(), 60000);
  EXPECT_TRUE(rig.m.showsText("     connection     "));
  rig.m.press(Key::Enter);
  expectCleanEnd(rig.m);
}

// A PC of a script: it calls, and goes as far into the handshake as the
// case lets it.
struct ScriptedPc {
  SimMachine m;
  ScriptedLine* line = nullptr;
  int stream = -1;

  // The flags choose how far the handshake goes: the PC repeats "$" until the logger writes one,
  // may then send "C", may repeat the digit "5" until the logger writes a digit, and may answer
  // "G" with "D".
  ScriptedPc(bool sendC, bool sendDigit, bool answerG) {
    line = m.attach(0, std::make_unique<ScriptedLine>("scripted PC"));
    stream = line->every(100, [](int) { return std::string("$"); });
    // The callback keeps this, so a ScriptedPc must stay where it was built; the flags are copied,
    // as the constructor's parameters are gone by the time it runs.
    line->onWrite([=, this](ScriptedLine& l, const std::string& bytes, int64_t at) {
      for (char c : bytes) {
        // Only a "$" that is the very first byte written counts as the answer to the call; a later
        // one starts nothing.
        if (c == '$' && stream >= 0 && l.written().size() == 1) {
          l.stopStream(stream);
          stream = -1;
          if (sendC) l.sendAt(at + 5, "C");
          if (sendDigit)
            stream = l.every(
                100, [](int) { return std::string("5"); }, -1, at + 100);
        } else if (c >= '1' && c <= '5') {
          if (stream >= 0) l.stopStream(stream);
          stream = -1;
          l.sendAt(at + 5, "$");
        } else if (c == 'G' && answerG) {
          l.sendAt(at + 5, "D");
        }
      }
    });
    m.writeFile("A" + ext(), "abc");
  }
};

TEST(Upload, FailureBoxes) {
  struct Case {
    const char* what;
    bool sendC, sendDigit;
    int64_t atLeastMs;
    const char* line1;
    const char* line2;
    bool esc;
  };
  const Case cases[] = {
      {"no C", false, false, 10000, "  Can't establish   ", "     connection     ", false},
      {"no speed digit", true, false, 20000, "   Communication    ", "        error       ", false},
      {"Esc while waiting for D", true, true, 0, "   Communication    ", "      aborted       ",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedPc pc(c.sendC, c.sendDigit, false);
    toUpload(pc.m);
    if (c.esc) {
      // A written "G" shows that the logger has got as far as waiting for "D", which this PC never
      // sends, so Esc falls in that wait.
      ASSERT_TRUE(pc.m.waitUntil([&] { return pc.line->written().find('G') != std::string::npos; },
                                 30000, "a G"));
      pc.m.press(Key::Esc);
    }
    // The time runs from the start of the upload, or from Esc in the aborted case, whose lower
    // bound of 0 asks for no minimum.
    const int64_t from = pc.m.now();
    ASSERT_TRUE(pc.m.waitForFrameRow(12, c.line1, 40000));
    EXPECT_TRUE(pc.m.waitForFrameRow(13, c.line2));
    EXPECT_GE(pc.m.now() - from, c.atLeastMs);
    pc.m.press(Key::Enter);
    expectCleanEnd(pc.m);
    EXPECT_FALSE(pc.line->isOpen());
  }
}

}  // namespace
