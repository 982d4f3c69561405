// The follower of a survey's folder, on a thread of its own as vxlive runs
// it: the map's system is the one vxexport chooses for the files there (the
// UTM zone of the survey's centre, local metres without a fix), and a new
// generation begins when the survey grows into another (a new file, the
// first fix); a file's end while it is written is never a note of damage.
#include "survey_follow.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "survey_file.h"

namespace {

class SurveyFollowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(mkdtemp(dir_), nullptr);
    options_.dir = dir_;
    ASSERT_EQ(::pipe(stop_), 0);
  }
  void TearDown() override {
    if (thread_.joinable()) {
      ASSERT_EQ(::write(stop_[1], "x", 1), 1);
      thread_.join();
    }
    ::close(stop_[0]);
    ::close(stop_[1]);
    for (const std::string& f : files_) std::remove(f.c_str());
    ::rmdir(dir_);
  }
  void write(const std::string& name, const std::string& bytes, const char* mode = "ab") {
    const std::string path = std::string(dir_) + "/" + name;
    if (std::find(files_.begin(), files_.end(), path) == files_.end()) files_.push_back(path);
    std::FILE* f = std::fopen(path.c_str(), mode);
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  void follow() {
    std::string error;
    ASSERT_TRUE(follower_.start(&error)) << error;
    thread_ = std::thread([this] { follower_.run(stop_[0]); });
  }
  // What the log holds now.
  struct Seen {
    uint64_t generation = 0;
    std::string system;
    int readings = 0, notes = 0;
    std::string firstNote;
  };
  Seen seen() const {
    return log_.read([](const SurveyLog::View& v) {
      Seen s;
      s.generation = v.generation;
      for (const Entry& e : v.entries) {
        if (e.kind == EntryKind::System) s.system = v.texts.at(static_cast<size_t>(e.text));
        if (e.kind == EntryKind::Reading) ++s.readings;
        if (e.kind == EntryKind::Note && s.notes++ == 0)
          s.firstNote = v.texts.at(static_cast<size_t>(e.text));
      }
      return s;
    });
  }
  // Waits (ten seconds at most) until the log holds what `want` asks.
  bool until(const std::function<bool(const Seen&)>& want) const {
    for (int i = 0; i < 1000; ++i) {
      if (want(seen())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  char dir_[32] = "/tmp/vxlive-follow-XXXXXX";
  std::vector<std::string> files_;
  LiveOptions options_;
  SurveyLog log_;
  SurveyFollower follower_{options_, log_};
  int stop_[2] = {-1, -1};
  std::thread thread_;
};

// A line of four readings with a fix before each, at a longitude.
std::string walked(double lon, const char* line) {
  SurveyFile f(0, line);
  f.line(hms(9, 0, 0));
  for (int s = 0; s < 4; ++s) {
    f.gps(gga(8, 0, 1 + s, 51.5 + s * 9e-6, lon), hms(9, 0, 1 + s, 5));
    f.reading(20.0, hms(9, 0, 1 + s, 50));
  }
  return f.bytes;
}

TEST_F(SurveyFollowTest, TheZoneOfTheSurveysCentreAndANewGenerationWhenItMoves) {
  write("010300A.R57", walked(5.5, "10"));
  follow();
  ASSERT_TRUE(until([](const Seen& s) { return s.readings == 4; }));
  const Seen west = seen();
  EXPECT_EQ(west.system, "WGS 84 / UTM zone 31N (EPSG:32631)");
  // A second file east of 6 E: the survey's centre at 6.2 E lies in zone 32.
  write("010301A.R57", walked(6.9, "20"));
  ASSERT_TRUE(until([&](const Seen& s) {
    return s.generation > west.generation && s.readings == 8 &&
           s.system == "WGS 84 / UTM zone 32N (EPSG:32632)";
  })) << seen().system;
  EXPECT_EQ(seen().notes, 0) << seen().firstNote;
}

TEST_F(SurveyFollowTest, LocalMetresUntilTheFirstFixAndNoDamageWhileAFileIsWritten) {
  SurveyFile f(0, "10");
  f.line(hms(9, 0, 0));
  f.reading(20.0, hms(9, 0, 1));
  write("010300A.R57", f.bytes);
  follow();
  ASSERT_TRUE(until([](const Seen& s) { return s.readings == 1; }));
  const Seen local = seen();
  EXPECT_EQ(local.system, "local metres from line and station");
  // The GPS group and a reading arrive in pieces: a group without its time
  // stamp and a record cut short at the end on the way.
  SurveyFile more(0, "10");
  const size_t head = more.bytes.size();
  more.gps(gga(8, 0, 2, 51.5, 7.1), hms(9, 0, 2));
  more.reading(21.0, hms(9, 0, 2, 50));
  const std::string tail = more.bytes.substr(head);
  for (size_t at = 0; at < tail.size(); at += 17) {
    write("010300A.R57", tail.substr(at, 17));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(until([&](const Seen& s) {
    return s.generation > local.generation && s.readings == 2 &&
           s.system == "WGS 84 / UTM zone 32N (EPSG:32632)";
  })) << seen().system;
  EXPECT_EQ(seen().notes, 0) << seen().firstNote;
}

}  // namespace
