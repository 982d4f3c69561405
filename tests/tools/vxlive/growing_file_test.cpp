// The follower of a growing data file: the record reader over it sees whole
// records only, as the file grows by pieces of records, and never a GPS
// group or a line's records the end leaves open (no damage while the file
// grows); bytes that change behind it, or a file that shrinks, say it must
// be read again; in Manual mode the last GPS group waits for a record
// after it.
#include "growing_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "records/record_reader.h"
#include "survey_file.h"

namespace {

class GrowingFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/vxlive-growing-XXXXXX";
    writer_ = ::mkstemp(name);
    ASSERT_GE(writer_, 0);
    path_ = name;
    reader_ = ::open(name, O_RDONLY);
    ASSERT_GE(reader_, 0);
  }
  void TearDown() override {
    ::close(writer_);
    ::close(reader_);
    ::unlink(path_.c_str());
  }
  void append(const std::string& bytes) {
    ASSERT_EQ(::write(writer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void overwrite(long pos, const std::string& bytes) {
    ASSERT_EQ(::pwrite(writer_, bytes.data(), bytes.size(), pos),
              static_cast<ssize_t>(bytes.size()));
  }
  int writer_ = -1, reader_ = -1;
  std::string path_;
};

// The items a reader over the file meets, each read once, from where the
// last read ended, as a follower of the file reads them.
struct Walk {
  std::vector<ItemKind> kinds;
  GrowingFile source;
  long pos = 0;
  explicit Walk(int fd) : source(fd) {}
  GrowingFile::Look look() {
    const GrowingFile::Look l = source.look();
    RecordReader reader(source, pos);
    Item item;
    while (reader.next(item)) kinds.push_back(item.kind);
    pos = reader.position();
    return l;
  }
};

TEST_F(GrowingFileTest, ReadsWholeRecordsAndGroupsAsTheFileGrowsByPieces) {
  SurveyFile f;
  f.line(hms(9, 0, 0));
  f.reading(12.3, hms(9, 0, 1));
  f.reading(12.5, hms(9, 0, 1, 20));
  f.gps(gga(8, 0, 1, 51.5, 7.1), hms(9, 0, 1, 30));
  f.comment("Fence", hms(9, 0, 2));
  f.line(hms(9, 0, 3));
  const std::string& all = f.bytes;
  const std::vector<ItemKind> whole = {ItemKind::Identification, ItemKind::Header,  ItemKind::Line,
                                       ItemKind::Reading,        ItemKind::Reading, ItemKind::Gps,
                                       ItemKind::Comment,        ItemKind::Line};
  // Cut everywhere: in records, in the GPS group, in the line's records.
  for (const size_t step : {size_t{1}, size_t{5}, size_t{22}, size_t{30}, size_t{44}}) {
    SCOPED_TRACE("pieces of " + std::to_string(step) + " bytes");
    ASSERT_EQ(::ftruncate(writer_, 0), 0);
    ::lseek(writer_, 0, SEEK_SET);
    Walk walk(reader_);
    for (size_t at = 0; at < all.size();) {
      const size_t n = std::min(step, all.size() - at);
      append(all.substr(at, n));
      at += n;
      ASSERT_NE(walk.look(), GrowingFile::Look::Behind) << at;
      for (ItemKind k : walk.kinds) ASSERT_NE(k, ItemKind::Damaged) << "at byte " << at;
      ASSERT_EQ(walk.source.end() % kRecordLength, 0);
    }
    EXPECT_EQ(walk.kinds, whole);
    EXPECT_EQ(walk.look(), GrowingFile::Look::Same);
  }
}

// What the logger changes in place: a reading deleted (its first character
// becomes "X"), the file emptied for a new run.
TEST_F(GrowingFileTest, BytesChangedBehindTheReadSayToReadItAgain) {
  for (const bool shrink : {false, true}) {
    SCOPED_TRACE(shrink ? "the file shrank" : "a reading was deleted");
    ASSERT_EQ(::ftruncate(writer_, 0), 0);
    ::lseek(writer_, 0, SEEK_SET);
    SurveyFile f;
    f.line(hms(9, 0, 0));
    f.reading(12.3, hms(9, 0, 1));
    f.reading(12.5, hms(9, 0, 2));
    append(f.bytes);
    Walk walk(reader_);
    EXPECT_EQ(walk.look(), GrowingFile::Look::Grew);
    EXPECT_EQ(walk.kinds.size(), 5u);  // identification, header, line, two readings
    if (shrink)
      ASSERT_EQ(::ftruncate(writer_, 0), 0);
    else
      overwrite(static_cast<long>(f.bytes.size()) - kRecordLength, "X");
    EXPECT_EQ(walk.look(), GrowingFile::Look::Behind);
    EXPECT_EQ(walk.look(), GrowingFile::Look::Behind);  // until it is read again
  }
}

TEST_F(GrowingFileTest, InManualModeTheLastGpsGroupWaitsForARecordAfterIt) {
  SurveyFile f(2);
  f.line(hms(9, 0, 0));
  f.reading(12.3, hms(9, 0, 1));
  const size_t beforeGroup = f.bytes.size();
  f.gps(gga(8, 0, 1, 51.5, 7.1), hms(9, 0, 1, 30));
  const std::string group = f.bytes.substr(beforeGroup);
  append(f.bytes);
  Walk walk(reader_);
  walk.look();
  EXPECT_EQ(walk.kinds.size(), 4u);  // identification, header, line, reading
  EXPECT_EQ(walk.source.held(), group);
  // The logger writes the next group over it: nothing read has changed.
  SurveyFile g(2);
  g.gps(gga(8, 0, 2, 51.50001, 7.1), hms(9, 0, 2, 30));
  const std::string next = g.bytes.substr(2 * kRecordLength);
  ASSERT_EQ(next.size(), group.size());
  overwrite(static_cast<long>(beforeGroup), next);
  EXPECT_EQ(walk.look(), GrowingFile::Look::Same);
  EXPECT_EQ(walk.source.held(), next);
  EXPECT_EQ(walk.kinds.size(), 4u);
  // A reading after it: the group is read.
  SurveyFile r(2);
  r.reading(12.4, hms(9, 0, 3));
  append(r.bytes.substr(2 * kRecordLength));
  EXPECT_EQ(walk.look(), GrowingFile::Look::Grew);
  EXPECT_EQ(walk.kinds.size(), 6u);
  EXPECT_TRUE(walk.source.held().empty());
}

}  // namespace
