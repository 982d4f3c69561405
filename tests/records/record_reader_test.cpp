// Reading data files back: every record kind written by the record writers,
// GPS groups reassembled into their sentences, and damaged files reported
// without reading past the end of a record.
#include "records/record_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/datafile_state.h"
#include "core/logger_settings.h"
#include "core/model.h"
#include "core/survey_setup.h"
#include "datafile/data_file.h"
#include "platform/machine/files.h"
#include "records/record_format.h"
#include "sim_machine.h"

namespace {

// This one has 74 characters: three pieces of 20, a rest of 14 and the time stamp, which makes the
// five records expected of its group below.
const char* const kGga74 =
    "$GPGGA,094000.00,5130.12345,N,00007.56789,W,1,08,1.2,45.6,M,47.0,M,0.5,*4A";
// At 47 characters this takes two pieces, a rest of 7 and the stamp, so four records, one fewer
// than kGga74. Written over that group it would leave an old record behind unless the writer
// clears it.
const char* const kGsa = "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39";
const char* const kShort = "$GPZDA,1*00";  // under 20 characters: no "@" record
const std::string k40(40, 'x');            // exactly two pieces and an empty rest

// Damaged records come back as items like the others, so a test sees them in file order. The items
// are used after the source and the reader are gone, so an Item must not point into either of
// them.
std::vector<Item> readAll(const std::string& bytes) {
  BufferSource source(bytes.data(), bytes.size());
  RecordReader reader(source);
  std::vector<Item> items;
  Item item;
  while (reader.next(item)) items.push_back(item);
  return items;
}

// The buffer is not cleared first, so the format callback has to fill all kRecordLength bytes. The
// length is given explicitly because a record is not a terminated string.
template <typename Format>
std::string record(Format format) {
  char rec[kRecordLength];
  format(rec);
  return std::string(rec, kRecordLength);
}

// formatGpsGroup returns a count of records, not of bytes, hence the multiplication. The buffer
// has room for 16 records; the longest sentence here needs five.
std::string gpsGroup(const char* sentence, const pc::time& stamp) {
  char buf[16 * kRecordLength];
  const int n = formatGpsGroup(buf, sizeof buf, sentence, stamp);
  return std::string(buf, static_cast<size_t>(n) * kRecordLength);
}

// A file image with one record of every kind, as the writers make them.
struct Survey {
  std::string bytes;
  // Byte offsets of the reading and of the first GPS group, each taken just before its record is
  // appended. The tests compare them with Item::pos and use readingAt to aim the damage.
  long readingAt = 0, gpsAt = 0;
  // The formatters take their values from the globals cfg, dat and survey, so these are set before
  // the first record is made. They stay set afterwards, and the tests compare what was read with
  // them.
  Survey() {
    cfg.stategps = 1;
    std::strcpy(dat.datafile, "030509A.R57");
    std::strcpy(survey.surLine, "L7");
    survey.startStation = 12.5f;
    survey.stationInc = -0.25f;
    survey.lineDir = 2;
    bytes += record([](char* rec) { formatIdentification(rec, thisModel(), cfg, survey); });
    bytes += record([](char* rec) { formatHeaderRecord(rec, dat.datafile, survey); });
    char line[4][kRecordLength];
    // The fields are not in reading order: a date is year, day, month and a time is minute, hour,
    // hundredths, second. So {2026, 5, 3} is 5 March 2026 and {41, 9, 7, 30} is 09:41:30.07.
    formatLineRecords(line, survey, pc::date{2026, 5, 3}, pc::time{41, 9, 7, 30});
    for (auto& r : line) bytes.append(r, kRecordLength);
    char rec[kRecordLength];
    readingAt = static_cast<long>(bytes.size());
    const std::string rr = std::string("T\xA4") + "-0123+0456";
    formatReading(rec, thisModel(), rr.data(), rr.size(), 2, pc::time{42, 9, 1, 2});
    bytes.append(rec, kRecordLength);
    gpsAt = static_cast<long>(bytes.size());
    bytes += gpsGroup(kGga74, pc::time{42, 9, 78, 3});
    formatComment(rec, "Pipe 2", pc::time{43, 9, 0, 5});
    bytes.append(rec, kRecordLength);
    formatStation(rec, 13.75f, pc::time{44, 9, 50, 6});
    bytes.append(rec, kRecordLength);
    bytes += gpsGroup(kShort, pc::time{44, 9, 0, 7});
    bytes += gpsGroup(k40.c_str(), pc::time{45, 9, 0, 8});
    formatReading(rec, thisModel(), rr.data(), rr.size(), 1, pc::time{46, 9, 0, 9});
    // Only the kind byte is overwritten; the rest is still a well-formed reading. The reader must
    // therefore go by the first byte alone to report the record as deleted.
    rec[0] = 'X';
    bytes.append(rec, kRecordLength);
  }
};

TEST(RecordReader, ParsesEveryKindTheWritersMake) {
  SimMachine m;
  const Survey s;
  const std::vector<Item> items = readAll(s.bytes);
  std::vector<ItemKind> kinds;
  for (const Item& i : items) kinds.push_back(i.kind);
  // The 21 records make ten items: the four line records become one Line, and the GPS groups of
  // five, two and four records become one item each.
  const std::vector<ItemKind> want = {ItemKind::Identification, ItemKind::Header, ItemKind::Line,
                                      ItemKind::Reading,        ItemKind::Gps,    ItemKind::Comment,
                                      ItemKind::Station,        ItemKind::Gps,    ItemKind::Gps,
                                      ItemKind::Deleted};
  // Fatal on purpose, since everything below indexes items by position.
  ASSERT_EQ(kinds, want);

  const Identification& id = items[0].identification;
  // Compares addresses: the reader must hand out the program's own model entry, not a copy of it.
  EXPECT_EQ(id.model, &thisModel());
  EXPECT_TRUE(id.gps);
  EXPECT_EQ(id.unitType, 0);
  EXPECT_EQ(id.instrumentMode, survey.instrumentMode);
  EXPECT_STREQ(items[1].header.baseName, "030509A");
  // The header gives the increment back as 0.2 although -0.25 was set, so neither the sign nor the
  // second decimal survives there. The line records below return the exact value.
  EXPECT_DOUBLE_EQ(items[1].header.incrementValue, 0.2);

  const Item& line = items[2];
  EXPECT_EQ(line.records, 4);
  EXPECT_TRUE(line.line.hasName && line.line.hasStart && line.line.hasDirection &&
              line.line.hasTime);
  EXPECT_STREQ(line.line.name, "L7");
  EXPECT_DOUBLE_EQ(line.line.startStation, 12.5);
  EXPECT_EQ(line.line.direction, 'N');
  EXPECT_DOUBLE_EQ(line.line.stationInc, -0.25);
  EXPECT_EQ(line.line.month, 3);
  EXPECT_EQ(line.line.day, 5);
  EXPECT_EQ(line.line.year, 2026);
  EXPECT_EQ(line.line.time.hour, 9);
  EXPECT_EQ(line.line.time.minute, 41);
  EXPECT_EQ(line.line.time.second, 30);
  EXPECT_EQ(line.line.time.hundredths, 7);

  const Item& reading = items[3];
  EXPECT_EQ(reading.pos, s.readingAt);
  EXPECT_EQ(reading.reading.place, 2);
  EXPECT_EQ(reading.reading.text[1], '\xA4');  // the raw status byte
  // Counted in hundredths of a second: 09:42:02.01 is 34922 seconds and one hundredth, so 3492201.
  EXPECT_EQ(reading.reading.time.sinceMidnight(), ((9 * 60 + 42) * 60 + 2) * 100L + 1);

  EXPECT_EQ(items[4].pos, s.gpsAt);
  EXPECT_EQ(items[4].records, 5);
  EXPECT_EQ(items[4].gps.sentence, kGga74);
  EXPECT_TRUE(items[4].gps.stamped);
  EXPECT_EQ(items[4].gps.stamp.second, 3);
  EXPECT_EQ(items[4].gps.stamp.hundredths, 78);
  EXPECT_STREQ(items[5].comment.text, "Pipe 2");
  EXPECT_DOUBLE_EQ(items[6].station.station, 13.75);
  EXPECT_EQ(items[7].gps.sentence, kShort);
  EXPECT_EQ(items[7].records, 2);
  EXPECT_EQ(items[8].gps.sentence, k40);
  EXPECT_EQ(items[8].records, 4);
  EXPECT_EQ(items[9].raw[0], 'X');
}

TEST(RecordReader, ReportsDamageWithItsPositionAndReadsOnAfterIt) {
  SimMachine m;
  const Survey s;
  std::string bytes = s.bytes;
  bytes[static_cast<size_t>(s.readingAt)] = 'q';                          // unknown kind
  // This is the last byte of the record after the reading, which is the first of kGga74's five.
  // The other four lose their beginning but must not be reported as damage too, as only three
  // problems are expected in all.
  bytes[static_cast<size_t>(s.readingAt + 2 * kRecordLength) - 1] = ' ';  // no line feed
  bytes += "T\xA4-0123";                                                  // cut short
  const std::vector<Item> items = readAll(bytes);
  std::vector<std::pair<long, std::string>> damaged;
  for (const Item& i : items)
    if (i.kind == ItemKind::Damaged) damaged.push_back({i.pos, i.problem});
  ASSERT_EQ(damaged.size(), 3u);
  EXPECT_EQ(damaged[0].first, s.readingAt);
  EXPECT_EQ(damaged[0].second, "a record of unknown kind 'q'");
  EXPECT_EQ(damaged[1].first, s.readingAt + kRecordLength);
  EXPECT_EQ(damaged[1].second, "no line feed at the end of the record");
  // The partial record starts where the undamaged image ended, so its position is the size from
  // before the append.
  EXPECT_EQ(damaged[2].first, static_cast<long>(s.bytes.size()));
  EXPECT_EQ(damaged[2].second, "a partial record of 7 bytes at the end of the file");
  EXPECT_EQ(items.back().kind, ItemKind::Damaged);
  // What follows the damage is still read.
  EXPECT_EQ(items[items.size() - 2].kind, ItemKind::Deleted);
}

TEST(RecordReader, EmptyAndForeignFiles) {
  EXPECT_TRUE(readAll("").empty());
  // One whole record with its line feed but an unknown model name. It is still an identification,
  // not damage, and the null model is how a caller learns that the file is foreign.
  const std::vector<Item> foreign = readAll("QX99    V126GRD0000  \n");
  ASSERT_EQ(foreign.size(), 1u);
  EXPECT_EQ(foreign[0].kind, ItemKind::Identification);
  EXPECT_EQ(foreign[0].identification.model, nullptr);
}

// A recorded file on the machine's disk: groups appended in Auto mode and
// kept by the placement rules in Manual mode read back as the sentences
// that survived, in order. In Manual mode the last group replaced a longer
// one, and nothing of that one is left behind it.
TEST(RecordReader, ReassemblesTheGpsSentencesOfARecordedFile) {
  for (int mode : {0, 2}) {
    SimMachine m;
    SCOPED_TRACE(mode == 0 ? "Auto" : "Manual");
    survey.instrumentModeSav = static_cast<int16_t>(mode);
    std::strcpy(dat.datafile, "030509A.R57");
    ASSERT_TRUE(openDataFileForRun());
    ASSERT_TRUE(writeHeader());
    ASSERT_TRUE(writeNewLine());
    dat.gpsster = -1;
    // Ten o'clock exactly, shared by every record, so the groups can be told apart only by their
    // sentences.
    const pc::time t{0, 10, 0, 0};
    const std::string rr = std::string("T\xA4") + "-0123+0456";
    // Two groups before the first reading, a reading, then three groups.
    ASSERT_TRUE(writegps(kGga74, t));
    ASSERT_TRUE(writegps(kGsa, t));
    ASSERT_TRUE(writeReadingRecord(rr.c_str(), 1, t));
    if (mode == 2 && dat.gpsster != -1) dat.gpsster = 1;
    ASSERT_TRUE(writegps(kShort, t));
    ASSERT_TRUE(writegps(kGga74, t));
    ASSERT_TRUE(writegps(kGsa, t));
    // Reads through the handle the writers used, which is still open, so the file is closed only
    // after the loop.
    PcFileSource source(dat.fileptr);
    RecordReader reader(source);
    std::vector<std::string> sentences;
    Item item;
    while (reader.next(item)) {
      ASSERT_NE(item.kind, ItemKind::Damaged) << item.problem << " at " << item.pos;
      if (item.kind == ItemKind::Gps) sentences.push_back(item.gps.sentence);
    }
    ASSERT_TRUE(closeDataFile());
    // Auto mode keeps all five sentences. In Manual mode kGsa takes the place of kGga74 both
    // before and after the reading, while kShort, the first group after the reading, stays.
    const std::vector<std::string> want =
        mode == 0 ? std::vector<std::string>{kGga74, kGsa, kShort, kGga74, kGsa}
                  : std::vector<std::string>{kGsa, kShort, kGsa};
    EXPECT_EQ(sentences, want);
  }
}

}  // namespace
