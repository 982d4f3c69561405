// A data file cut short at every byte of its last records, as a power cut
// or a full disk leaves it, through every reader: the record reader, the
// logger's append (the reopen point), its file viewer and its upload, and
// vxexport. Each reads the whole records, then a damaged tail that it
// reports (a record cut short, a GPS group without its time stamp), and
// never a reading the file does not hold.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafile_state.h"
#include "core/logger_settings.h"
#include "core/state.h"
#include "core/survey_setup.h"
#include "datafile/data_file.h"
#include "export_run.h"
#include "logging_rig.h"
#include "options.h"
#include "platform/machine/files.h"
#include "records/record_format.h"
#include "records/record_reader.h"
#include "sim/pc_peer.h"
#include "tools/export_in_memory.h"

namespace {

const char* const kGsa = "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39";  // 4 records

// The file: header and line, readings with a comment and a station record
// between them, then the last records that are cut: a comment, a reading,
// a GPS group of four records and a last reading.
struct Fixture {
  std::string bytes;
  long cutFrom = 0;            // the first byte of the last records
  long gpsAt = 0, gpsEnd = 0;  // the GPS group
  std::vector<long> readingAt;

  Fixture() {
    resetState();
    cfg.stategps = 1;
    std::strcpy(dat.datafile, "CUT.R57");
    std::strcpy(survey.surLine, "L1");
    survey.startStation = 10.0f;
    char rec[kRecordLength];
    formatIdentification(rec, thisModel(), cfg, survey);
    add(rec);
    formatHeaderRecord(rec, dat.datafile, survey);
    add(rec);
    char line[4][kRecordLength];
    formatLineRecords(line, survey, pc::date{2026, 5, 3}, pc::time{0, 9, 0, 0});
    for (auto& r : line) add(r);
    reading(1);
    reading(2);
    formatStation(rec, 20.0f, pc::time{0, 9, 0, 3});
    add(rec);
    reading(3);
    cutFrom = size();
    formatComment(rec, "PIPE", pc::time{0, 9, 0, 5});
    add(rec);
    reading(4);
    gpsAt = size();
    char group[8 * kRecordLength];
    const int n = formatGpsGroup(group, sizeof group, kGsa, pc::time{0, 9, 0, 7});
    bytes.append(group, static_cast<size_t>(n) * kRecordLength);
    gpsEnd = size();
    reading(5);
  }
  long size() const { return static_cast<long>(bytes.size()); }
  void add(const char* rec) { bytes.append(rec, kRecordLength); }
  void reading(int i) {
    std::string s = meterString(plainStatus(), -100 - 11 * i, -20 - i);
    s = s.substr(0, s.find('\r'));
    char rec[kRecordLength];
    readingAt.push_back(size());
    formatReading(rec, thisModel(), s.data(), s.size(), 1,
                  pc::time{0, 9, 0, static_cast<unsigned char>(i)});
    add(rec);
  }
};

// What a file cut to `length` bytes holds.
struct Cut {
  std::string bytes;
  long wholeEnd = 0;
  int partial = 0;
  bool torn = false;  // the whole records end inside the GPS group
  int tornRecords = 0;
  int readings = 0;  // whole reading records
  bool damaged() const { return partial > 0 || torn; }
};

Cut cutAt(const Fixture& f, long length) {
  Cut c;
  c.bytes = f.bytes.substr(0, static_cast<size_t>(length));
  c.wholeEnd = length - length % kRecordLength;
  c.partial = static_cast<int>(length % kRecordLength);
  c.torn = c.wholeEnd > f.gpsAt && c.wholeEnd < f.gpsEnd;
  c.tornRecords = c.torn ? static_cast<int>((c.wholeEnd - f.gpsAt) / kRecordLength) : 0;
  for (long at : f.readingAt) c.readings += at + kRecordLength <= c.wholeEnd;
  return c;
}

std::vector<long> cutLengths(const Fixture& f) {
  std::vector<long> out;
  for (long n = f.cutFrom; n <= f.size(); ++n) out.push_back(n);
  return out;
}

TEST(CutFile, RecordReaderAndFileTail) {
  SimMachine m;
  const Fixture f;
  for (long length : cutLengths(f)) {
    SCOPED_TRACE("cut at " + std::to_string(length));
    const Cut c = cutAt(f, length);
    BufferSource source(c.bytes.data(), c.bytes.size());
    RecordReader reader(source);
    Item item;
    int readings = 0, damaged = 0;
    bool tornSeen = false, partialSeen = false;
    while (reader.next(item)) {
      if (item.kind == ItemKind::Reading) {
        ++readings;
        EXPECT_EQ(std::string(item.raw, kRecordLength),
                  f.bytes.substr(static_cast<size_t>(item.pos), kRecordLength));
      }
      if (item.kind == ItemKind::Gps) {
        EXPECT_TRUE(item.gps.stamped);
      }
      if (item.kind != ItemKind::Damaged) continue;
      ++damaged;
      if (item.problem.find("GPS group cut short") != std::string::npos) {
        tornSeen = true;
        EXPECT_EQ(item.pos, f.gpsAt);
        EXPECT_EQ(item.records, c.tornRecords);
        EXPECT_EQ(item.problem,
                  "a GPS group cut short at the end of the file (" + std::to_string(c.tornRecords) +
                      (c.tornRecords == 1 ? " record" : " records") + ", no time stamp)");
      } else {
        partialSeen = true;
        EXPECT_EQ(item.pos, c.wholeEnd);
        EXPECT_EQ(item.problem, "a partial record of " + std::to_string(c.partial) +
                                    " bytes at the end of the file");
      }
    }
    EXPECT_EQ(readings, c.readings);
    EXPECT_EQ(tornSeen, c.torn);
    EXPECT_EQ(partialSeen, c.partial > 0);
    EXPECT_EQ(damaged, (c.torn ? 1 : 0) + (c.partial > 0 ? 1 : 0));
    const FileTail tail = fileTail(source, length);
    EXPECT_EQ(tail.wholeEnd, c.wholeEnd);
    EXPECT_EQ(tail.partialBytes, c.partial);
    EXPECT_EQ(tail.tornGroupPos, c.torn ? f.gpsAt : -1);
    EXPECT_EQ(tail.tornGroupRecords, c.tornRecords);
  }
}

// The logger goes on after the last whole record of a file that ends in a
// partial record: what it writes next is in step.
TEST(CutFile, TheLoggerAppendsAfterTheLastWholeRecord) {
  SimMachine m;
  const Fixture f;
  std::strcpy(dat.datafile, "FRESH.R57");  // a run's state as a new run has it
  ASSERT_TRUE(openDataFileForRun());
  ASSERT_TRUE(closeDataFile());
  for (long length : cutLengths(f)) {
    SCOPED_TRACE("cut at " + std::to_string(length));
    const Cut c = cutAt(f, length);
    m.writeFile("CUT.R57", c.bytes);
    std::strcpy(dat.datafile, "CUT.R57");
    dat.fileptr = pc::fopen(dat.datafile, "r+b");
    ASSERT_NE(dat.fileptr, nullptr);
    ASSERT_TRUE(reopenDataFile());
    ASSERT_TRUE(writeNewStation());
    ASSERT_TRUE(closeDataFile());
    const std::string after = m.readFile("CUT.R57");
    EXPECT_EQ(after.size(), static_cast<size_t>(c.wholeEnd) + kRecordLength);
    EXPECT_EQ(after.substr(0, static_cast<size_t>(c.wholeEnd)),
              c.bytes.substr(0, static_cast<size_t>(c.wholeEnd)));
    EXPECT_EQ(after.substr(static_cast<size_t>(c.wholeEnd), 1), "S");
  }
}

// vxexport: the readings of the whole records, the damaged tail named by
// record and counted in the exit status, and a torn group never taken for
// a sentence without a time stamp.
TEST(CutFile, VxExport) {
  const Fixture f;
  char dir[] = "/tmp/cut-file-test-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/CUT.R57";
  for (long length : cutLengths(f)) {
    SCOPED_TRACE("cut at " + std::to_string(length));
    const Cut c = cutAt(f, length);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), file);
    std::fclose(file);
    const InMemoryExport r = exportInMemory(exportOptions({path}));
    const std::string &csv = r.out, &messages = r.messages;
    const int status = r.status;
    int readings = 0;
    for (size_t at = csv.find(",reading,"); at != std::string::npos;
         at = csv.find(",reading,", at + 1))
      ++readings;
    EXPECT_EQ(readings, c.readings) << csv;
    EXPECT_EQ(status, c.damaged() ? 1 : 0) << messages;
    const std::string torn = "record " + std::to_string(f.gpsAt / kRecordLength + 1) + " (byte " +
                             std::to_string(f.gpsAt) + "): a GPS group cut short at the end";
    EXPECT_EQ(messages.find(torn) != std::string::npos, c.torn) << messages;
    EXPECT_EQ(messages.find("a partial record of") != std::string::npos, c.partial > 0) << messages;
    EXPECT_EQ(messages.find("without a time stamp"), std::string::npos) << messages;
  }
  std::remove(path.c_str());
  rmdir(dir);
}

// The viewer steps to the last whole reading and says at the end of the
// file that its end is damaged.
TEST(CutFile, Viewer) {
  const Fixture f;
  // What the viewer shows of each reading of the whole file, stepping Right.
  std::vector<std::string> shown;
  {
    SimMachine m;
    m.writeFile("CUT" + dataSuffix(), f.bytes);
    m.start();
    ASSERT_TRUE(m.waitForText("View Files"));
    m.press(Key::Down, 5);
    m.press(Key::Enter);
    ASSERT_TRUE(m.waitForText(" View Files "));
    m.press(Key::Enter);
    ASSERT_TRUE(m.waitForText(" View File Menu "));
    for (size_t i = 0; i < f.readingAt.size() + 1; ++i) {  // and the comment
      if (m.frameText(13, 2, 5) != "Cmnt:") shown.push_back(m.frameText(6, 9, 9) + m.frameRow(7));
      m.press(Key::Right);
    }
    ASSERT_EQ(shown.size(), f.readingAt.size());
    ASSERT_EQ(m.frameText(12, 3, 20), "  Last reading in   ") << m.dump();
  }
  for (long length : cutLengths(f)) {
    SCOPED_TRACE("cut at " + std::to_string(length));
    const Cut c = cutAt(f, length);
    SimMachine m;
    m.writeFile("CUT" + dataSuffix(), c.bytes);
    m.start();
    ASSERT_TRUE(m.waitForText("View Files"));
    m.press(Key::Down, 5);
    m.press(Key::Enter);
    ASSERT_TRUE(m.waitForText(" View Files "));
    m.press(Key::Enter);
    ASSERT_TRUE(m.waitForText(" View File Menu "));
    std::string last;
    for (int step = 0; step < 10 && m.frameText(12, 3, 20).find("Last") == std::string::npos;
         ++step) {
      if (m.frameText(13, 2, 5) != "Cmnt:") last = m.frameText(6, 9, 9) + m.frameRow(7);
      m.press(Key::Right);
    }
    if (c.damaged()) {
      EXPECT_EQ(m.frameText(12, 3, 20), "  Last reading:     ") << m.dump();
      EXPECT_EQ(m.frameText(13, 3, 20), "  file end damaged  ") << m.dump();
    } else {
      EXPECT_EQ(m.frameText(12, 3, 20), "  Last reading in   ") << m.dump();
    }
    m.press(Key::Enter);
    EXPECT_EQ(last, shown[static_cast<size_t>(c.readings - 1)]);
  }
}

// The upload sends every file as it is stored, every byte the catalogue
// announced, and names a file with a damaged end in its waiting box.
TEST(CutFile, Upload) {
  const Fixture f;
  const std::vector<long> lengths = cutLengths(f);
  sim::PcPeerOptions o;
  for (size_t i = 0; i < lengths.size(); ++i) o.requests.push_back(std::to_string(i + 1));
  SimMachine m;
  auto* pc = m.attach(0, std::make_unique<sim::PcPeer>(o));
  auto nameOf = [](size_t i) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03u", static_cast<unsigned>(i % 1000));
    return "C" + std::string(digits) + dataSuffix();
  };
  for (size_t i = 0; i < lengths.size(); ++i) m.writeFile(nameOf(i), cutAt(f, lengths[i]).bytes);
  m.start();
  ASSERT_TRUE(m.waitForText("Upload Files"));
  m.press(Key::Down, 4);
  m.press(Key::Enter);
  ASSERT_TRUE(m.waitUntil([&] { return pc->done(); }, 600000, "every file fetched"));
  ASSERT_EQ(pc->fetched().size(), lengths.size());
  for (size_t i = 0; i < lengths.size(); ++i) {
    SCOPED_TRACE("cut at " + std::to_string(lengths[i]));
    EXPECT_EQ(pc->fetched()[i].name, nameOf(i));
    EXPECT_TRUE(pc->fetched()[i].bytes == cutAt(f, lengths[i]).bytes);
  }
  m.press(Key::Esc);
}

TEST(CutFile, UploadNamesADamagedEnd) {
  const Fixture f;
  sim::PcPeerOptions o;
  o.requests = {"1", "2"};
  o.requestGapMs = 2000;  // time to look at the waiting box between the two
  SimMachine m;
  auto* pc = m.attach(0, std::make_unique<sim::PcPeer>(o));
  const std::string files[2] = {f.bytes.substr(0, f.bytes.size() - 3), f.bytes};
  m.writeFile("A" + dataSuffix(), files[0]);
  m.writeFile("B" + dataSuffix(), files[1]);
  m.start();
  ASSERT_TRUE(m.waitForText("Upload Files"));
  m.press(Key::Down, 4);
  m.press(Key::Enter);
  for (size_t n = 1; n <= 2; ++n) {
    ASSERT_TRUE(m.waitUntil(
        [&] {
          return pc->fetched().size() == n && pc->fetched().back().bytes == files[n - 1] &&
                 m.showsText("  Waiting for file  ");
        },
        600000, "a file fetched"));
    std::string note(20, ' ');
    if (n == 1) {
      note = "A" + dataSuffix();
      note = note + std::string(12 - note.size(), ' ') + " end cut";
    }
    EXPECT_EQ(m.frameText(13, 3, 20), note) << m.dump();
  }
  m.press(Key::Esc);
}

}  // namespace
