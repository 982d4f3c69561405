// The follower of a growing data file: the record reader over it sees whole
// records only, as the file grows by pieces of records; it waits where they
// end and goes on when told; bytes that change behind it, or a file that
// shrinks, end it; in Manual mode the last GPS group waits for a record
// after it.
#include "growing_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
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

// The kinds of the items a reader over the source yields, as a walk of the
// file would meet them, on a thread of their own; `idles` counts the
// source's pauses.
struct Walk {
  std::atomic<int> idles{0};
  std::vector<ItemKind> kinds;
  std::vector<std::string> held;
  std::mutex mutex;
  GrowingFile source;
  std::thread thread;
  explicit Walk(int fd)
      : source(fd, [this](const std::string& h) {
          std::lock_guard<std::mutex> lock(mutex);
          held.push_back(h);
          ++idles;
        }) {
    thread = std::thread([this] {
      RecordReader reader(source);
      Item item;
      while (reader.next(item)) {
        std::lock_guard<std::mutex> lock(mutex);
        kinds.push_back(item.kind);
      }
    });
  }
  ~Walk() {
    source.stop();
    thread.join();
  }
  size_t items() {
    std::lock_guard<std::mutex> lock(mutex);
    return kinds.size();
  }
  // Waits (a few seconds at most) until the walk paused after `idle` pauses.
  bool pausedAfter(int idle) {
    for (int i = 0; i < 500 && idles <= idle; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return idles > idle;
  }
};

TEST_F(GrowingFileTest, ReadsWholeRecordsAsTheFileGrowsByPieces) {
  SurveyFile f;
  f.line(hms(9, 0, 0));
  f.reading(12.3, hms(9, 0, 1));
  f.reading(12.5, hms(9, 0, 1, 20));
  f.gps(gga(8, 0, 1, 51.5, 7.1), hms(9, 0, 1, 30));
  f.comment("Fence", hms(9, 0, 2));
  const std::string& all = f.bytes;
  Walk walk(reader_);
  // Cut everywhere but at record boundaries: a reader never sees a piece.
  size_t at = 0;
  const size_t steps[] = {5, 30, 22, 1, 70, 13, 44, 9};
  int idle = 0;
  for (size_t k = 0; at < all.size(); ++k) {
    const size_t n = std::min(steps[k % 8], all.size() - at);
    append(all.substr(at, n));
    at += n;
    walk.source.wake();
    ASSERT_TRUE(walk.pausedAfter(idle)) << "no pause after " << at << " bytes";
    idle = walk.idles;
    EXPECT_FALSE(walk.source.changedBehind());
  }
  // Identification, header, the line group, two readings, the GPS group, the comment.
  std::lock_guard<std::mutex> lock(walk.mutex);
  EXPECT_EQ(walk.kinds, (std::vector<ItemKind>{ItemKind::Identification, ItemKind::Header,
                                               ItemKind::Line, ItemKind::Reading, ItemKind::Reading,
                                               ItemKind::Gps, ItemKind::Comment}));
}

TEST_F(GrowingFileTest, AWaitEndsWhenStopped) {
  Walk walk(reader_);
  ASSERT_TRUE(walk.pausedAfter(0));
  walk.source.stop();
  walk.thread.join();
  walk.thread = std::thread([] {});
  EXPECT_EQ(walk.items(), 0u);
  EXPECT_FALSE(walk.source.changedBehind());
}

// What the logger changes in place: a reading deleted (its first character
// becomes "X"), the file emptied for a new run.
TEST_F(GrowingFileTest, BytesChangedBehindTheWalkEndIt) {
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
    ASSERT_TRUE(walk.pausedAfter(0));
    EXPECT_EQ(walk.items(), 5u);  // identification, header, line, two readings
    if (shrink)
      ASSERT_EQ(::ftruncate(writer_, 0), 0);
    else
      overwrite(static_cast<long>(f.bytes.size()) - kRecordLength, "X");
    walk.source.wake();
    walk.thread.join();
    walk.thread = std::thread([] {});
    EXPECT_TRUE(walk.source.changedBehind());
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
  ASSERT_TRUE(walk.pausedAfter(0));
  EXPECT_EQ(walk.items(), 4u);  // identification, header, line, reading
  {
    std::lock_guard<std::mutex> lock(walk.mutex);
    EXPECT_EQ(walk.held.back(), group);
  }
  // The logger writes the next group over it: nothing read has changed.
  SurveyFile g(2);
  g.gps(gga(8, 0, 2, 51.50001, 7.1), hms(9, 0, 2, 30));
  const std::string next = g.bytes.substr(2 * kRecordLength);
  ASSERT_EQ(next.size(), group.size());
  overwrite(static_cast<long>(beforeGroup), next);
  const int idle = walk.idles;
  walk.source.wake();
  ASSERT_TRUE(walk.pausedAfter(idle));
  EXPECT_FALSE(walk.source.changedBehind());
  EXPECT_EQ(walk.items(), 4u);
  // A reading after it: the group is read.
  SurveyFile r(2);
  r.reading(12.4, hms(9, 0, 3));
  append(r.bytes.substr(2 * kRecordLength));
  const int idle2 = walk.idles;
  walk.source.wake();
  ASSERT_TRUE(walk.pausedAfter(idle2));
  EXPECT_EQ(walk.items(), 6u);
  EXPECT_FALSE(walk.source.changedBehind());
}

}  // namespace
