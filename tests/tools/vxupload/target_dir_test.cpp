/*
 * Runs TargetDir against a real scratch directory made for each test and removed after it. A file
 * goes through begin, write and finish, and finish decides from the expected size and the force
 * flag whether it takes its name; the tests then look at the disk as well as at the result.
 */
#include "target_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

class TargetDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so the template has to be a writable array.
    char tmpl[] = "/tmp/target_dir_test.XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }
  // A file that can't be opened reads as an empty string, so comparing with non-empty contents
  // also proves that the file exists.
  std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool write(TargetDir& d, const std::string& bytes) {
    return d.write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  std::string root_;
};

TEST_F(TargetDirTest, MakesAMissingDirectoryAndRefusesAFileInTheWay) {
  TargetDir made;
  std::string error;
  ASSERT_TRUE(made.open(root_ + "/survey/day1", &error)) << error;
  struct stat st {};
  EXPECT_EQ(::stat((root_ + "/survey/day1").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));

  // The temporary stream is closed at the end of the statement, so the file is on disk before open
  // looks at it.
  std::ofstream(root_ + "/plain") << "x";
  TargetDir file;
  EXPECT_FALSE(file.open(root_ + "/plain", &error));
  EXPECT_NE(error.find("not a directory"), std::string::npos) << error;
  TargetDir under;
  EXPECT_FALSE(under.open(root_ + "/plain/sub", &error));
  EXPECT_NE(error.find(root_ + "/plain"), std::string::npos) << error;
}

TEST_F(TargetDirTest, FinishSaysWhyAFileWasNotKept) {
  TargetDir d;
  std::string error;
  ASSERT_TRUE(d.open(root_, &error)) << error;

  // Whole: it takes its name.
  ASSERT_TRUE(d.begin("A.R57", &error)) << error;
  ASSERT_TRUE(write(d, "12345"));
  EXPECT_EQ(d.finish(5, false, &error), TargetDir::Finish::Kept);
  EXPECT_EQ(read(root_ + "/A.R57"), "12345");

  // A file of the name came while this one was fetched: kept, without force.
  ASSERT_TRUE(d.begin("B.R57", &error)) << error;
  // Made after begin has succeeded, so only finish can notice the clash.
  std::ofstream(root_ + "/B.R57") << "theirs";
  ASSERT_TRUE(write(d, "mine"));
  EXPECT_EQ(d.finish(4, false, &error), TargetDir::Finish::Exists);
  EXPECT_NE(error.find("exists"), std::string::npos) << error;
  EXPECT_EQ(read(root_ + "/B.R57"), "theirs");

  // With force it is replaced.
  ASSERT_TRUE(d.begin("B.R57", &error)) << error;
  ASSERT_TRUE(write(d, "mine"));
  EXPECT_EQ(d.finish(4, true, &error), TargetDir::Finish::Kept);
  EXPECT_EQ(read(root_ + "/B.R57"), "mine");

  // Not the catalogue's size: a failure, whatever the message says, and no file.
  ASSERT_TRUE(d.begin("C.R57", &error)) << error;
  // Three bytes are written but finish is told to expect four.
  ASSERT_TRUE(write(d, "abc"));
  EXPECT_EQ(d.finish(4, false, &error), TargetDir::Finish::Failed);
  EXPECT_NE(::access((root_ + "/C.R57").c_str(), F_OK), 0);

  // Nothing but the kept files is left behind.
  EXPECT_EQ(
      std::system(("[ \"$(ls -A '" + root_ + "' | tr '\\n' ' ')\" = 'A.R57 B.R57 ' ]").c_str()), 0);
}

}  // namespace
