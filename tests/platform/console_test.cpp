/*
 * Fills the bottom row to its last cell and checks the text stays there; a scroll would lift it.
 */
#include "platform/machine/console.h"

#include <gtest/gtest.h>

#include "sim_machine.h"

TEST(Console, TextAtTheLastCellDoesNotScroll) {
  SimMachine m;
  pc::setDisplay(40, 25, 40, 25, 1);
  pc::gotoxy(1, 25);
  pc::cputs("0123456789012345678901234567890123456789");
  pc::gotoxy(1, 1);
  EXPECT_EQ(screenText(24, 0, 4), "0123");
  EXPECT_EQ(screenText(24, 36, 4), "6789");
}
