// The byte layout of the data file, written by the record writers into a
// file of the simulated machine's working directory.
#include "datafile/data_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "acquisition/meter_decode.h"
#include "core/build.h"
#include "core/datafile_state.h"
#include "core/logger_settings.h"
#include "core/survey_setup.h"
#include "datafile/review_walk.h"
#include "display/curve_plot.h"
#include "platform/machine/console.h"
#include "platform/machine/files.h"
#include "records/record_format.h"
#include "sim_machine.h"

namespace {

const char* const kName = "030509A.R57";

std::string modelId() {
  return thisModel().identification;
}

// The records a new file holds with the default settings, on 5 March 2026 at 09:40.
std::string newFileBytes() {
  return modelId() + "GRD0002  \n" +
         "H 030509A    0.200   \n"
         "L0                   \n"
         "B       0.00         \n"
         "AE            1.000  \n"
         "Z03052026 09:40:00. 0\n";
}

// Records of a GPS group stamped 12:34:56.78.
const pc::time kStamp = {34, 12, 78, 56};
const char* const kStampRecord = "!            12345678\n";

const char* const kGga74 =
    "$GPGGA,094000.00,5130.12345,N,00007.56789,W,1,08,1.2,45.6,M,47.0,M,0.5,*4A";
std::string gga74Group() {
  return std::string("@$GPGGA,094000.00,513\n") + "#0.12345,N,00007.5678\n" +
         "#9,W,1,08,1.2,45.6,M,\n" + "#47.0,M,0.5,*4A      \n" + kStampRecord;
}

class DataFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::strcpy(dat.datafile, kName);
    ASSERT_TRUE(openDataFileForRun());
  }
  void TearDown() override { closeDataFile(); }
  std::string bytes() const { return m.readFile(kName); }
  void startRun() {
    ASSERT_TRUE(writeHeader());
    ASSERT_TRUE(writeNewLine());
  }
  SimMachine m;
};

TEST_F(DataFile, NewFileHoldsHeaderAndLineRecords) {
  startRun();
  ASSERT_TRUE(closeDataFile());
  EXPECT_EQ(bytes(), newFileBytes());
  EXPECT_EQ(bytes().size(), 132u);
  EXPECT_EQ(std::string(survey.surLine), "0       ");
}

TEST_F(DataFile, IdentificationFollowsGpsAndSettings) {
  cfg.stategps = 1;
  cfg.unitType = 1;
  survey.dipole = 1;
  survey.instrumentMode = 2;
  survey.component = 0;
  ASSERT_TRUE(writeHeader());
  EXPECT_EQ(bytes().substr(0, 22), modelId() + "GPS1120  \n");
}

TEST_F(DataFile, HeaderIncrementByMode) {
  struct Case {
    int mode;
    const char* expected;
  } cases[] = {
      {0, "H 030509A    2.500   \n"},  // timeInc
      {1, "H 030509A    0.250   \n"},  // stationInc
      {2, "H 030509A        4   \n"},  // sampperread
  };
  for (const auto& c : cases) {
    survey.instrumentModeSav = static_cast<int16_t>(c.mode);
    survey.timeInc = 2.5f;
    survey.stationInc = 0.25f;
    survey.sampperread = 4;
    char rec[kRecordLength];
    formatHeaderRecord(rec, dat.datafile, survey);
    EXPECT_EQ(std::string(rec, kRecordLength), c.expected) << "mode " << c.mode;
  }
}

TEST_F(DataFile, LineRecordsOfADirectionAndAName) {
  survey.lineDir = 2;
  std::strcpy(survey.surLine, "L12");
  survey.startStation = -25.5f;
  survey.stationInc = -0.5f;
  ASSERT_TRUE(writeNewLine());
  EXPECT_EQ(bytes(),
            "LL12                 \n"
            "B     -25.50         \n"
            "AN           -0.500  \n"
            "Z03052026 09:40:00. 0\n");
  EXPECT_EQ(std::string(survey.surLine), "L12     ");  // padded in place
}

TEST_F(DataFile, GpsGroupsAreCutIntoTwentyCharacterPieces) {
  struct Case {
    std::string sentence;
    std::string group;
  } cases[] = {
      {kGga74, gga74Group()},
      {std::string(40, 'x'), "@" + std::string(20, 'x') + "\n#" + std::string(20, 'x') + "\n#" +
                                 std::string(20, ' ') + "\n" + kStampRecord},
      {"$GPGGA,,,,*56", std::string("#$GPGGA,,,,*56       \n") + kStampRecord},
      {"", std::string("#                    \n") + kStampRecord},
  };
  long at = 0;
  std::string expected;
  for (const auto& c : cases) {
    ASSERT_TRUE(writegps(c.sentence.c_str(), kStamp));
    expected += c.group;
    at += static_cast<long>(c.group.size());
    EXPECT_EQ(pc::ftell(dat.fileptr), at);
  }
  EXPECT_EQ(bytes(), expected);
  EXPECT_EQ(dat.recordgps, 4);  // Auto mode: every group is kept
}

std::string readingRecord(char place, const char* hhmmsscc) {
  std::string s =
      std::string(1, place) + "P" + std::string(static_cast<size_t>(meterStringLength() - 2), '1');
  return s + std::string(static_cast<size_t>(13 - meterStringLength()), ' ') + hhmmsscc + "\n";
}

// Manual mode keeps the first group after each recorded reading and, of the
// later ones, only the newest.
TEST_F(DataFile, ManualModePlacementOverwritesTheKeptGroup) {
  survey.instrumentModeSav = 2;
  dat.gpsster = -1;
  const pc::time t = {40, 9, 1, 0};  // 09:40:00.01
  const std::string rr = "TP11111111111";
  auto recordReading = [&] {
    ASSERT_TRUE(writeReadingRecord(rr.c_str(), 1, t));
    if (dat.gpsster != -1) dat.gpsster = 1;  // as the logging loop does
  };
  auto group = [](const std::string& text) { return "#" + text + " \n" + kStampRecord; };
  auto sentence = [](char c) { return std::string(19, c); };

  ASSERT_TRUE(writegps(sentence('a').c_str(), kStamp));  // before the first reading
  ASSERT_TRUE(writegps(sentence('b').c_str(), kStamp));  // replaces it
  recordReading();
  ASSERT_TRUE(writegps(sentence('c').c_str(), kStamp));  // first after the reading: kept
  ASSERT_TRUE(writegps(sentence('d').c_str(), kStamp));  // kept for now
  ASSERT_TRUE(writegps(sentence('e').c_str(), kStamp));  // replaces d
  EXPECT_EQ(bytes(), group(sentence('b')) + readingRecord('T', "09400001") + group(sentence('c')) +
                         group(sentence('e')));
  EXPECT_EQ(dat.recordgps, 3);
  EXPECT_EQ(dat.gpsster, 0);
}

// A group that replaces a longer one leaves nothing of the older group
// behind it (it would read as a group of its own after a reopen or at the
// end of the run); the next record is written right after the new group.
TEST_F(DataFile, ShorterReplacementIsFollowedByTheNextRecord) {
  survey.instrumentModeSav = 2;
  ASSERT_TRUE(writegps(kGga74, kStamp));           // 5 records
  ASSERT_TRUE(writegps("$GPGGA,,,,*56", kStamp));  // 2 records over the first two
  EXPECT_EQ(bytes(), std::string("#$GPGGA,,,,*56       \n") + kStampRecord);
  EXPECT_EQ(pc::ftell(dat.fileptr), 44);
  ASSERT_TRUE(writeReadingRecord("TP11111111111", 2, kStamp));
  EXPECT_EQ(bytes().substr(44, 22), readingRecord('2', "12345678"));
}

// A comment, line or station record written after the kept group (in
// Stand-by between two recording spells) is never overwritten by the next group.
TEST_F(DataFile, NoGroupOverwritesARecordWrittenAfterIt) {
  survey.instrumentModeSav = 2;
  ASSERT_TRUE(writegps("first", kStamp));
  ASSERT_TRUE(writeCommentRecord("NOTE", kStamp));
  ASSERT_TRUE(writeNewStation());
  ASSERT_TRUE(writegps("second", kStamp));
  ASSERT_TRUE(writegps("third", kStamp));  // replaces "second" only
  EXPECT_EQ(bytes(), std::string("#first               \n") + kStampRecord +
                         "CNOTE        12345678\n" + "S       0.00 09400000\n" +
                         "#third               \n" + kStampRecord);
  EXPECT_EQ(dat.recordgps, 2);
}

TEST_F(DataFile, The101stRecordReopensTheFileAtItsEnd) {
  startRun();  // 6 records
  const pc::time t = {40, 9, 0, 0};
  std::string expected = newFileBytes();
  for (int i = 0; i < 94; ++i) {
    ASSERT_TRUE(writeReadingRecord("TP11111111111", 1, t));
    expected += readingRecord('T', "09400000");
  }
  EXPECT_EQ(dat.iback, 100);
  ASSERT_TRUE(writeReadingRecord("TP11111111111", 2, t));
  expected += readingRecord('2', "09400000");
  EXPECT_EQ(dat.iback, 0);
  EXPECT_EQ(bytes(), expected);  // on disk, the stream closed and opened again
  EXPECT_EQ(pc::ftell(dat.fileptr), 101 * 22);
  ASSERT_TRUE(writeNewStation());  // appended after the reopen
  expected += "S       0.00 09400000\n";
  EXPECT_EQ(bytes(), expected);
  EXPECT_EQ(dat.iback, 1);
}

// The reopen point goes on after the last whole record: a record cut short
// at the end (a write the disk took only part of) is cut off, so that the
// records after it stay in step.
TEST_F(DataFile, TheReopenAppendsAfterTheLastWholeRecord) {
  startRun();
  ASSERT_TRUE(flushRecords());
  std::FILE* host = std::fopen(m.path(kName).c_str(), "ab");
  ASSERT_NE(host, nullptr);
  std::fputs("TP1111111", host);
  std::fclose(host);
  ASSERT_TRUE(reopenDataFile());
  EXPECT_EQ(pc::ftell(dat.fileptr), 6 * 22);
  ASSERT_TRUE(writeNewStation());
  ASSERT_TRUE(closeDataFile());
  EXPECT_EQ(bytes(), newFileBytes() + "S       0.00 09400000\n");
}

TEST_F(DataFile, GpsGroupTestsTheReopenRuleAfterItsTimeStamp) {
  dat.iback = 98;
  ASSERT_TRUE(writegps(kGga74, kStamp));
  EXPECT_EQ(dat.iback, 0);
  EXPECT_EQ(pc::ftell(dat.fileptr), 5 * 22);
  ASSERT_TRUE(writegps(kGga74, kStamp));
  EXPECT_EQ(bytes(), gga74Group() + gga74Group());
}

TEST_F(DataFile, ReadingRecordKeepsTheRawStatusByte) {
  const std::string rr = "T\xC8-0123+0456";  // status 200
  ASSERT_TRUE(writeReadingRecord(rr.c_str(), 3, kStamp));
  const size_t n = static_cast<size_t>(meterStringLength());
  std::string expected = "3" + rr.substr(1, n - 1) + std::string(13 - n, ' ') + "12345678\n";
  EXPECT_EQ(bytes(), expected);
  EXPECT_EQ(static_cast<unsigned char>(bytes()[1]), 200);
  // A string shorter than the model's length is blank-padded.
  char rec[kRecordLength];
  formatReading(rec, thisModel(), "TA", 2, 6, kStamp);
  EXPECT_EQ(std::string(rec, kRecordLength), "6A           12345678\n");
}

TEST_F(DataFile, OverWideValuesKeepTheFraming) {
  survey.startStation = 1.0e9f;
  survey.stationInc = 1.0e8f;
  std::strcpy(dat.datafile, "ABCDEFGHIJ.R5");
  survey.instrumentModeSav = 0;
  survey.timeInc = 12345.0f;
  char rec[kRecordLength];
  formatHeaderRecord(rec, dat.datafile, survey);
  EXPECT_EQ(std::string(rec, kRecordLength), "H ABCDEFGHI12345.0   \n");
  char recs[4][kRecordLength];
  formatLineRecords(recs, survey, pc::date{2026, 5, 3}, pc::time{40, 9, 0, 0});
  EXPECT_EQ(std::string(recs[1], kRecordLength), "B 1000000000         \n");
  EXPECT_EQ(std::string(recs[2], kRecordLength), "AE      100000000.0  \n");
  survey.lineDir = 9;  // no letter: a blank keeps its place
  formatLineRecords(recs, survey, pc::date{2026, 5, 3}, pc::time{40, 9, 0, 0});
  EXPECT_EQ(std::string(recs[2], kRecordLength), "A       100000000.0  \n");
  formatStation(rec, -1.0e12f, kStamp);
  EXPECT_EQ(std::string(rec, kRecordLength), "S*********** 12345678\n");
  formatStation(rec, -123456.789f, kStamp);
  EXPECT_EQ(std::string(rec, kRecordLength), "S -123456.79 12345678\n");
  formatComment(rec, "A COMMENT TOO LONG", kStamp);
  EXPECT_EQ(std::string(rec, kRecordLength), "CA COMMENT T 12345678\n");
}

TEST_F(DataFile, AFullDiskLeavesOnlyWholeRecords) {
  startRun();
  pc::setDiskBudget(2 * 22 + 10);
  ASSERT_TRUE(writeReadingRecord("TP11111111111", 1, kStamp));
  ASSERT_TRUE(writeReadingRecord("TP11111111111", 2, kStamp));
  EXPECT_FALSE(writeReadingRecord("TP11111111111", 1, kStamp));
  const std::string kept =
      newFileBytes() + readingRecord('T', "12345678") + readingRecord('2', "12345678");
  EXPECT_EQ(bytes(), kept);
  EXPECT_EQ(pc::ftell(dat.fileptr), static_cast<long>(kept.size()));
  EXPECT_FALSE(writegps(kGga74, kStamp));
  EXPECT_FALSE(writeNewStation());
  EXPECT_FALSE(closeDataFile());
  EXPECT_EQ(bytes(), kept);
}

TEST_F(DataFile, AGroupCutShortByTheDiskKeepsItsWholeRecords) {
  pc::setDiskBudget(2 * 22 + 5);
  EXPECT_FALSE(writegps(kGga74, kStamp));
  EXPECT_EQ(bytes(), gga74Group().substr(0, 44));
}

TEST_F(DataFile, AMediumThatRefusesWritesIsReported) {
  startRun();
  pc::setWritesFail(true);
  EXPECT_FALSE(writeNewStation());
  EXPECT_FALSE(writeCommentRecord("LOST", kStamp));
  EXPECT_EQ(bytes(), newFileBytes());
}

TEST_F(DataFile, ARefusedReopenIsReported) {
  dat.iback = 100;
  std::strcpy(dat.datafile, "GONE.R57");  // the name no longer opens: the medium is gone
  ASSERT_TRUE(writeNewStation() == false);
  EXPECT_EQ(dat.fileptr, nullptr);
  EXPECT_FALSE(writeNewStation());
  EXPECT_TRUE(closeDataFile());
  EXPECT_EQ(bytes(), "S       0.00 09400000\n");
}

TEST_F(DataFile, DeletedRecordIsMarkedInPlace) {
  startRun();
  ASSERT_TRUE(writeReadingRecord("TP11111111111", 1, kStamp));
  const long last = 6 * 22;
  ASSERT_TRUE(markDeleted(last));
  EXPECT_EQ(pc::ftell(dat.fileptr), last);
  char rec[kRecordLength];
  ASSERT_TRUE(readRecordAt(last, rec));
  EXPECT_EQ(std::string(rec, kRecordLength), "X" + readingRecord('T', "12345678").substr(1));
  EXPECT_EQ(pc::ftell(dat.fileptr), last);
  EXPECT_FALSE(markDeleted(last + 22));  // no record there: nothing is written
  EXPECT_EQ(bytes().size(), 7u * 22);
}

// A machine whose screen paints: records wait for the next paint, half a
// second at most.
class PaintingBackend : public pc::Backend {
 public:
  int64_t nowMs() override { return now; }
  int64_t localWallMs() override { return SimMachine::defaultStart() + now; }
  void idle(int64_t deadlineMs) override { now = deadlineMs; }
  bool showsHeldWrites() const override { return true; }
  int64_t now = 0;
};

class HeldRecords : public DataFile {
 protected:
  void SetUp() override {
    pc::setBackend(&painting);
    DataFile::SetUp();
  }
  void TearDown() override {
    DataFile::TearDown();
    pc::setBackend(&m.backend());
  }
  PaintingBackend painting;
};

TEST_F(HeldRecords, WaitForThePaintOrHalfASecond) {
  startRun();
  ASSERT_TRUE(writeReadingRecord("TP11111111111", 1, kStamp));
  EXPECT_EQ(bytes(), "");  // held, in order
  pc::flushHeldWrites();   // what a paint does first
  const std::string first = newFileBytes() + readingRecord('T', "12345678");
  EXPECT_EQ(bytes(), first);
  pc::rest(-1);  // they went out unsynced: the machine wakes to sync them
  EXPECT_EQ(painting.now, kSyncWithinMs);
  ASSERT_FALSE(m.syncs().empty());
  EXPECT_EQ(m.syncs().back().kind, pc::SyncSeen::Data);
  EXPECT_EQ(m.syncs().back().size, static_cast<long>(first.size()));

  painting.now = 2000;
  ASSERT_TRUE(writeReadingRecord("TP11111111111", 2, kStamp));
  pc::rest(-1);  // nothing else to wake for: the held record sets the rest's end
  EXPECT_EQ(painting.now, 2000 + pc::kHeldWritesMs);
  EXPECT_EQ(bytes(), first + readingRecord('2', "12345678"));

  // Reading back, and the end of the run, put out what is held first.
  ASSERT_TRUE(writeNewStation());
  char rec[kRecordLength];
  ASSERT_TRUE(readRecordAt(8 * 22, rec));
  EXPECT_EQ(std::string(rec, 1), "S");
  ASSERT_TRUE(writeCommentRecord("LAST", kStamp));  // over the station: the position was left there
  ASSERT_TRUE(closeDataFile());
  EXPECT_EQ(bytes(), first + readingRecord('2', "12345678") + "CLAST        12345678\n");
}

// The delete review and the curve's redraw read the file through sources of
// their own: what is held goes out first, and a refusal is not lost.
TEST_F(HeldRecords, ReadersPutThemOutFirst) {
  const std::function<void()> readers[] = {[] { ReviewWalk walk; }, [] { redrawCurve(); }};
  for (const auto& read : readers) {
    ASSERT_TRUE(openDataFileForRun());
    startRun();
    pc::flushHeldWrites();
    ASSERT_TRUE(writeReadingRecord("TP11111111111", 1, kStamp));
    pc::setWritesFail(true);
    read();
    pc::setWritesFail(false);
    EXPECT_TRUE(recordsRefused());
    EXPECT_EQ(bytes(), newFileBytes());
  }
}

// The disk takes the first held record whole and part of the second: the
// file keeps the first, and the screen goes back to how it was when the
// first was shown, before the second was written.
TEST_F(HeldRecords, ARefusalPutsTheScreenBackToTheLastRecordInTheFile) {
  startRun();
  pc::flushHeldWrites();
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(writeReadingRecord("TP11111111111", i, kStamp));
    pc::gotoxy(1, 1);
    pc::cprintf("reading %d", i);  // what the logging loop shows once it is written
  }
  pc::setDiskBudget(22 + 10);
  EXPECT_FALSE(pc::flushHeldWrites());
  EXPECT_EQ(bytes(), newFileBytes() + readingRecord('T', "12345678"));
  EXPECT_EQ(screenText(0, 0, 9), "reading 1");
  EXPECT_TRUE(recordsRefused());
  pc::setDiskBudget(-1);
  EXPECT_TRUE(pc::flushHeldWrites());  // nothing held, nothing refused again
}

TEST_F(HeldRecords, ARefusedFlushEndsTheRun) {
  startRun();
  pc::flushHeldWrites();
  ASSERT_TRUE(writeReadingRecord("TP11111111111", 1, kStamp));  // held: not tried yet
  pc::setWritesFail(true);
  EXPECT_FALSE(recordsRefused());
  EXPECT_FALSE(flushRecords());  // the disk says no
  EXPECT_TRUE(recordsRefused());
  EXPECT_FALSE(writeNewStation());
  pc::setWritesFail(false);
  EXPECT_FALSE(writeNewStation());  // the run is over
  EXPECT_FALSE(closeDataFile());
  EXPECT_EQ(bytes(), newFileBytes());  // whole records only
  EXPECT_TRUE(openDataFileForRun());   // a new run starts afresh
  EXPECT_FALSE(recordsRefused());
}

}  // namespace
