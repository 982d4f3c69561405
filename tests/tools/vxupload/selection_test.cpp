/*
 * Checks how typed text becomes a choice of catalogue entries. selectionWords() splits the text at
 * blanks and commas, and selectFiles() turns the words into entry numbers, putting those it cannot
 * settle into unknown or ambiguous. shownName() gives the printable form of a name, which
 * selectFiles() accepts as well.
 */
#include "selection.h"

#include <gtest/gtest.h>

namespace {

std::vector<pcside::CatalogueEntry> catalogue() {
  std::vector<pcside::CatalogueEntry> cat;
  // Each field is padded with blanks to 12 characters, and the name ends at the first blank. The
  // escape \x01 ends before Y because Y is no hex digit.
  const char* fields[] = {"030509A.R57 ", "030509B.R57 ", "LINE1.R57   ", "X\x01Y.R57     ",
                          "LAST.R57    "};
  for (int i = 0; i < 5; ++i) {
    pcside::CatalogueEntry e;
    e.number = i + 1;
    e.field = fields[i];
    e.name = e.field.substr(0, e.field.find(' '));
    e.size = 22 * (i + 1);
    cat.push_back(e);
  }
  return cat;
}

// Numbers come in the order typed, repeats dropped: "line1.r57 3 2-3" gives 3 by name, nothing new
// for 3, then 2. A range is taken whole or not at all: with five entries 1-6 is unknown, not cut
// to 1-5, and 4-2 is not turned round.
TEST(Selection, NumbersRangesAndNamesInOrderEachOnce) {
  struct Case {
    const char* typed;
    std::vector<int> numbers;
    std::vector<std::string> unknown;
  } cases[] = {
      {"", {}, {}},
      {"3", {3}, {}},
      {"2-4", {2, 3, 4}, {}},
      {"5 1,2", {5, 1, 2}, {}},
      {"line1.r57 3 2-3", {3, 2}, {}},
      {"1-5", {1, 2, 3, 4, 5}, {}},
      {"0 6 1-6 4-2 -1 x.r57 2-", {}, {"0", "6", "1-6", "4-2", "-1", "x.r57", "2-"}},
      {"  ,, 030509B.R57 ,", {2}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> unknown, ambiguous;
    EXPECT_EQ(selectFiles(selectionWords(c.typed), catalogue(), &unknown, &ambiguous), c.numbers)
        << c.typed;
    EXPECT_EQ(unknown, c.unknown) << c.typed;
    EXPECT_TRUE(ambiguous.empty()) << c.typed;
  }
}

// Two names that differ only in case: each written exactly is its own file;
// one that matches both only without regard to case names neither.
TEST(Selection, NamesThatDifferOnlyInCase) {
  std::vector<pcside::CatalogueEntry> cat(2);
  cat[0] = {1, "A.R57       ", "A.R57", 400};
  cat[1] = {2, "a.r57       ", "a.r57", 300};
  std::vector<std::string> unknown, ambiguous;
  // The result follows the typed words, not the catalogue, so entry 2 comes first.
  EXPECT_EQ(selectFiles({"a.r57", "A.R57"}, cat, &unknown, &ambiguous), (std::vector<int>{2, 1}));
  EXPECT_TRUE(unknown.empty() && ambiguous.empty());
  EXPECT_TRUE(selectFiles({"A.r57"}, cat, &unknown, &ambiguous).empty());
  EXPECT_EQ(ambiguous, std::vector<std::string>{"A.r57"});
  EXPECT_TRUE(unknown.empty());
}

TEST(Selection, NamesShownWithoutTrailingBlanksTheirControlCharactersEscaped) {
  auto cat = catalogue();
  EXPECT_EQ(shownName(cat[2]), "LINE1.R57");
  EXPECT_EQ(shownName(cat[3]), "X\\x01Y.R57");
  // A name that cannot be typed is named by its escaped form.
  std::vector<std::string> unknown, ambiguous;
  // Both words name entry 4, the second without regard to case, so it is listed once.
  EXPECT_EQ(selectFiles({"X\\x01Y.R57", "x\\x01y.r57"}, cat, &unknown, &ambiguous),
            std::vector<int>{4});
  EXPECT_TRUE(unknown.empty() && ambiguous.empty());
  pcside::CatalogueEntry blank;
  blank.field = "            ";
  EXPECT_EQ(shownName(blank), "");
}

}  // namespace
