// The machine's file position: ftell answers from the position the file
// calls keep, and that must be the C library's own after every kind of move.
#include <gtest/gtest.h>

#include <string>

#include "platform/machine/files.h"
#include "sim_machine.h"

namespace {

TEST(FilePosition, FollowsWritesReadsSeeksAndCuts) {
  SimMachine m;
  pc::FILE* f = pc::fopen("POS.DAT", "w+b");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(pc::ftell(f), 0);
  const std::string rec(22, 'R');
  for (int i = 1; i <= 3; ++i) {
    ASSERT_EQ(pc::fwrite(rec.data(), 1, rec.size(), f), rec.size());
    ASSERT_EQ(pc::fflush(f), 0);
    EXPECT_EQ(pc::ftell(f), 22 * i);
  }
  ASSERT_EQ(pc::fseek(f, 5, SEEK_SET), 0);
  EXPECT_EQ(pc::ftell(f), 5);
  char buf[64];
  ASSERT_EQ(pc::fread(buf, 1, 4, f), 4u);
  EXPECT_EQ(pc::ftell(f), 9);
  EXPECT_EQ(pc::fread(buf, 1, 64, f), 57u);  // a short read, at the end
  EXPECT_EQ(pc::ftell(f), 66);
  ASSERT_EQ(pc::fseek(f, -22, SEEK_END), 0);
  EXPECT_EQ(pc::ftell(f), 44);
  ASSERT_EQ(pc::fseek(f, 2, SEEK_CUR), 0);
  EXPECT_EQ(pc::ftell(f), 46);
  EXPECT_NE(pc::fseek(f, -1, SEEK_SET), 0);  // refused: the position stays
  EXPECT_EQ(pc::ftell(f), 46);
  ASSERT_EQ(pc::fputs("X", f), 0);
  EXPECT_EQ(pc::ftell(f), 47);
  ASSERT_EQ(pc::chsize(f, 30), 0);
  EXPECT_EQ(pc::ftell(f), 30);
  // The stream takes a write; the disk, when it goes out, only part of it:
  // the position is then where the bytes that reached the file ended.
  pc::setDiskBudget(10);
  EXPECT_EQ(pc::fwrite(rec.data(), 1, rec.size(), f), rec.size());
  EXPECT_EQ(pc::ftell(f), 52);
  EXPECT_EQ(pc::fflush(f), -1);
  EXPECT_EQ(pc::ftell(f), 40);
  pc::setDiskBudget(-1);
  EXPECT_EQ(pc::fclose(f), -1);  // the refused write is reported at the close too
}

TEST(FilePosition, TextLineEndsAndAppendsCountOnDisk) {
  SimMachine m;
  pc::FILE* t = pc::fopen("POS.TXT", "w");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(pc::fputs("AB\nC\n", t), 0);
  EXPECT_EQ(pc::ftell(t), 7);  // CR LF on disk
  ASSERT_EQ(pc::fclose(t), 0);
  pc::FILE* r = pc::fopen("POS.TXT", "r");
  ASSERT_NE(r, nullptr);
  char line[16];
  ASSERT_NE(pc::fgets(line, sizeof line, r), nullptr);
  EXPECT_EQ(pc::ftell(r), 4);
  EXPECT_EQ(pc::fgetc(r), 'C');
  EXPECT_EQ(pc::ftell(r), 5);
  ASSERT_EQ(pc::fclose(r), 0);
  pc::FILE* a = pc::fopen("POS.TXT", "ab");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(pc::fseek(a, 0, SEEK_SET), 0);
  ASSERT_EQ(pc::fwrite("DE", 1, 2, a), 2u);  // an append goes to the end all the same
  EXPECT_EQ(pc::ftell(a), 9);
  ASSERT_EQ(pc::fclose(a), 0);
  EXPECT_EQ(m.readFile("POS.TXT"), "AB\r\nC\r\nDE");
}

}  // namespace
