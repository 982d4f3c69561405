// What a power cut or a refusing disk can take from a recording: every
// record is on the disk at most a second after the screen showed it, and at
// once after a comment, a new line, a new station, a deletion and a pause;
// a batch of records the disk refuses after the screen was given them shows
// nothing that is not in the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/survey_setup.h"
#include "logging_rig.h"
#include "platform/machine/files.h"

namespace {

// When each record of a file first showed in it (machine time), looked at
// at every wait of the program: the record was written, and its reading
// shown, at that moment.
struct RecordTimes {
  std::vector<int64_t> at;
  void look(const SimMachine& m, const std::string& name) {
    const size_t records = m.readFile(name).size() / 22;
    while (at.size() < records) at.push_back(m.now());
  }
};

// When the file's records up to byte end were first on the disk, or -1.
int64_t syncedAt(const SimMachine& m, const std::string& name, long end) {
  for (const pc::SyncSeen& s : m.syncs())
    if (s.kind != pc::SyncSeen::Folder && s.name == name && s.size >= end) return s.atMs;
  return -1;
}

// The station the text logging screen shows.
double shownStation(const SimMachine& m) {
  return std::atof(m.frameText(6, 9, 9).c_str());
}

TEST(Durability, RecordsReachTheDiskWithinASecondOfBeingShown) {
  LoggingRig rig;
  rig.meterSendsPlain();
  const std::string name = rig.createFile();
  rig.logData();
  rig.startRecording();
  RecordTimes times;
  const int64_t until = rig.m.now() + 10000;
  rig.m.waitUntil(
      [&] {
        times.look(rig.m, name);
        return rig.m.now() >= until;
      },
      11000, "ten seconds of recording");
  ASSERT_GT(times.at.size(), 40u);
  rig.pause();
  size_t syncsWhileRecording = 0;
  for (const pc::SyncSeen& s : rig.m.syncs())
    syncsWhileRecording += s.kind == pc::SyncSeen::Data && s.atMs <= until;
  for (size_t i = 0; i < times.at.size(); ++i) {
    const int64_t synced = syncedAt(rig.m, name, static_cast<long>(i + 1) * 22);
    ASSERT_GE(synced, 0) << "record " << i;
    EXPECT_LE(synced - times.at[i], 1000) << "record " << i;
  }
  // A sync covers many readings: about one a second, never one a reading.
  EXPECT_GE(syncsWhileRecording, 9u);
  EXPECT_LE(syncsWhileRecording, 20u);
  EXPECT_LT(syncsWhileRecording * 2, times.at.size());
  rig.exitStandBy();
}

TEST(Durability, CommandsAndAPauseReachTheDiskAtOnce) {
  LoggingRig rig;
  rig.meterSendsPlain();
  const std::string name = rig.createFile();
  rig.logData();
  // Whatever the operator's key wrote, and everything before it, is on the
  // disk before the logger waits for the next key.
  auto syncedNow = [&](const char* what) {
    const long size = static_cast<long>(rig.m.readFile(name).size());
    const int64_t at = syncedAt(rig.m, name, size);
    EXPECT_GE(at, 0) << what << ": not synced";
    EXPECT_EQ(rig.m.syncs().back().atMs, rig.m.now()) << what;
    EXPECT_EQ(rig.m.syncs().back().size, size) << what;
  };
  rig.m.press(Key::F3);
  ASSERT_TRUE(rig.m.waitForText("Enter comment"));
  rig.m.type("PIPE");
  rig.m.press(Key::Enter);
  ASSERT_TRUE(rig.m.waitForText("STAND BY"));
  syncedNow("a comment");
  rig.m.press(Key::F1);
  ASSERT_TRUE(rig.m.waitForText("New Line Menu"));
  rig.m.press(Key::F1);
  ASSERT_TRUE(rig.m.waitForText("STAND BY"));
  syncedNow("a new line");
  rig.m.press(Key::F2);
  ASSERT_TRUE(rig.m.waitForText("New Station Menu"));
  rig.m.press(Key::F1);
  ASSERT_TRUE(rig.m.waitForText("STAND BY"));
  syncedNow("a new station");
  rig.startRecording();
  ASSERT_TRUE(rig.waitForReadings(name, 3));
  rig.m.advance(150);  // a reading just taken, not yet due for its sync
  rig.pause();
  syncedNow("a pause");
  rig.m.press(Key::Del);
  ASSERT_TRUE(rig.m.waitForText("Delete Reading"));
  rig.m.press('D');
  ASSERT_TRUE(rig.m.waitForText("Delete Reading"));
  rig.m.press('E');
  ASSERT_TRUE(rig.m.waitForText("STAND BY"));
  EXPECT_EQ(rig.records(name).back()[0], 'X');
  syncedNow("a deletion");
  rig.exitStandBy();
}

// On a screen that paints (a terminal), records wait for the paint that
// shows them. A disk that refuses them then: the paint shows the last
// reading in the file, and the disk-full box comes over it.
TEST(Durability, ARefusedBatchShowsOnlyWhatIsInTheFile) {
  LoggingRig rig;
  rig.m.backend().setShowsHeldWrites(true);  // the screen is shown at every wait
  rig.meterSendsPlain();
  const std::string name = rig.createFile();
  rig.logData();
  rig.startRecording();
  ASSERT_TRUE(rig.waitForReadings(name, 5));
  pc::setWritesFail(true);
  // Whenever the screen shows, its station is that of the last reading in
  // the file (one reading a station, from station 0).
  auto inStep = [&] {
    const size_t n = rig.readingsIn(name);
    EXPECT_EQ(shownStation(rig.m), static_cast<double>(n) - 1) << rig.m.dump();
    return rig.m.showsText("OUT OF DISK SPACE");
  };
  ASSERT_TRUE(rig.m.waitUntil(inStep, 5000, "the disk-full box"));
  rig.m.press(' ');
  ASSERT_TRUE(rig.m.waitForText("Acquiring Data"));
  pc::setWritesFail(false);
  EXPECT_EQ(rig.m.readFile(name).size() % 22, 0u);
}

}  // namespace
