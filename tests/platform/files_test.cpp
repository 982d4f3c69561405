// Files of the machine: DOS names looked up on a disk that tells case apart.
#include "platform/machine/files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_machine.h"

namespace {

// What a name reaches among the files of a folder; "" when it is refused.
TEST(Files, NamesThatDifferOnlyInCase) {
  struct Case {
    std::vector<std::string> files;
    const char* asked;
    const char* reached;  // the host name, or "" for refused
  };
  const Case cases[] = {
      {{"a.r57"}, "A.R57", "a.r57"},           // the only one, whatever its case
      {{"A.R57", "a.r57"}, "a.r57", "a.r57"},  // the name as given, when it is there
      {{"A.R57", "a.r57"}, "A.R57", "A.R57"},  //
      {{"A.r57", "a.R57"}, "A.R57", ""},       // two others: neither is guessed
      {{"A.r57", "a.R57"}, "a.r57", ""},       //
      {{"B.R57"}, "new.r57", "new.r57"},       // a new file gets the name as given
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    SimMachine m;
    for (const auto& f : c.files) m.writeFile(f, f);
    const std::string path = pc::hostPathFor(c.asked);
    EXPECT_EQ(path, *c.reached ? m.path(c.reached) : "");
  }
  // Of two twins neither is opened by a third spelling, nor deleted; a
  // stream that creates its file makes a new one of the name as given.
  SimMachine m;
  m.writeFile("A.r57", "one");
  m.writeFile("a.R57", "two");
  EXPECT_EQ(pc::fopen("A.R57", "rb"), nullptr);
  EXPECT_EQ(pc::fopen("A.R57", "r+b"), nullptr);
  EXPECT_EQ(pc::fopen("A.R57", "ab"), nullptr);
  EXPECT_NE(pc::unlink("A.R57"), 0);
  pc::FILE* f = pc::fopen("A.R57", "wb");
  ASSERT_NE(f, nullptr);
  pc::fclose(f);
  EXPECT_EQ(m.readFile("A.r57"), "one");
  EXPECT_EQ(m.readFile("a.R57"), "two");
  EXPECT_TRUE(m.fileExists("A.R57"));
}

// A file with a twin in case is found by its own name; any other by its
// DOS name.
TEST(Files, SearchNamesTwinsByTheirOwnNames) {
  SimMachine m;
  for (const char* f : {"A.R57", "a.r57", "b.r57"}) m.writeFile(f, f);
  std::vector<std::string> found;
  pc::ffblk blk{};
  for (int r = pc::findfirst("*.R57", &blk, pc::FA_NORMAL); r == 0; r = pc::findnext(&blk))
    found.emplace_back(blk.ff_name);
  EXPECT_EQ(found, (std::vector<std::string>{"A.R57", "a.r57", "B.R57"}));
  pc::FILE* f = pc::fopen("a.r57", "rb");
  ASSERT_NE(f, nullptr);
  char buf[8] = {};
  pc::fread(buf, 1, 5, f);
  pc::fclose(f);
  EXPECT_STREQ(buf, "a.r57");
}

}  // namespace
