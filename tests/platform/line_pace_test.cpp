// The terminal's line as the front end spends it: what is still on its way,
// when a paint no key asked for may go, which paints answer a key; and a
// paint too costly for the line taken a part at a time, its text first.
#include "platform/front/line_pace.h"

#include <gtest/gtest.h>

#include "platform/front/term_picture.h"

namespace {

using pc::LinePace;

// 9600 baud: 960 bytes a second, a byte about a millisecond.
TEST(LinePace, KnowsWhatIsStillOnItsWay) {
  LinePace line(9600);
  EXPECT_EQ(line.bytesPerSecond(), 960);
  EXPECT_EQ(line.queuedMs(0), 0);
  line.wrote(960, 1000, false);
  EXPECT_EQ(line.queuedMs(1000), 1000);
  EXPECT_EQ(line.queuedMs(1600), 400);
  line.wrote(480, 1600, false);  // queued behind what was there
  EXPECT_EQ(line.queuedMs(1600), 900);
  EXPECT_EQ(line.queuedMs(3000), 0);
  EXPECT_EQ(LinePace(0).bytesPerSecond(), 960);  // a line that says nothing: 9600
}

// Readings streaming in: paints at most three quarters of the line, at
// least the pace apart, never more than half a second queued; one that
// costs more than its share waits for a cheaper picture, but a change is on
// the screen within a second where the line can carry it.
TEST(LinePace, PacesPaintsNoKeyAskedFor) {
  LinePace line(9600);
  EXPECT_EQ(line.streamPaintMs(200, 0, 0), 0);  // a fresh line: at once
  line.wrote(200, 0, true);
  // The pace: a plot moved by the terminal sooner than other changes.
  EXPECT_EQ(line.streamPaintMs(100, 0, 100, true), LinePace::kMovingPaceMs);
  EXPECT_EQ(line.streamPaintMs(20, 0, 100), LinePace::kStreamPaceMs);
  // Its share: 480 bytes after a paint of 200 wait longer than the pace.
  const int64_t costly = line.streamPaintMs(480, 300, 400);
  EXPECT_GT(costly, LinePace::kMovingPaceMs);
  // ... but not past the moment that still shows the change in time.
  EXPECT_LE(costly + line.costMs(480), 300 + LinePace::kLatestShownMs);
  // Never more than half a second queued behind what is on the line.
  LinePace busy(9600);
  busy.wrote(900, 10000, false);  // a key's answer: 0.94 s on the line
  const int64_t at = busy.streamPaintMs(100, 10000, 10000);
  EXPECT_LE(busy.queuedMs(at) + busy.costMs(100), LinePace::kMostQueuedMs + 1);
  EXPECT_GT(at, 10000);
  // A paint that costs more than half a second goes onto an idle line only.
  LinePace big(9600);
  big.wrote(100, 0, false);
  EXPECT_GE(big.streamPaintMs(2000, 0, 0), big.queuedMs(0));
}

TEST(LinePace, StreamOverTimeTakesAtMostItsShare) {
  LinePace line(9600);
  // A plot whose every picture costs 300 bytes, looked at every 100 ms.
  int64_t sent = 0, paints = 0;
  int64_t changed = -1;
  for (int64_t now = 0; now < 60000; now += 100) {
    if (changed < 0) changed = now;
    if (line.streamPaintMs(300, changed, now) <= now) {
      line.wrote(300, now, true);
      sent += 300;
      ++paints;
      changed = -1;
    }
  }
  const double share = sent / 60.0 / line.bytesPerSecond();
  EXPECT_LE(share, LinePace::kStreamSharePercent / 100.0 + 0.02);
  EXPECT_GT(paints, 60);  // still more than one a second
  // Room for a part of a paint: nothing before the pace, no more than the
  // queue and the share leave.
  LinePace part(9600);
  part.wrote(400, 0, true);
  EXPECT_EQ(part.streamRoom(100), 0u);
  EXPECT_GT(part.streamRoom(2000), 0u);
  EXPECT_LE(part.streamRoom(2000),
            static_cast<size_t>(part.bytesPerSecond() * LinePace::kMostQueuedMs / 1000));
}

// A key's answer: every paint from the key taken until the program looks
// for the next one; a key that changes nothing asks for nothing after that.
TEST(KeyAnswer, FromTheKeyTakenUntilTheProgramLooksForTheNext) {
  pc::KeyAnswer answer;
  pc::KeyHistory keys;
  EXPECT_FALSE(answer.owed(keys));
  keys = {1, false};  // taken, the program at work on it
  EXPECT_TRUE(answer.owed(keys));
  answer.looked(keys);
  EXPECT_TRUE(answer.owed(keys));  // still at work: its next paint answers it too
  keys.askedSince = true;
  EXPECT_TRUE(answer.owed(keys));
  answer.looked(keys);
  EXPECT_FALSE(answer.owed(keys));  // done: what comes now is no key's
  answer.frontKey();                // F12: its notice answers it
  EXPECT_TRUE(answer.owed(keys));
  answer.looked(keys);
  EXPECT_FALSE(answer.owed(keys));
}

// A paint too costly for the line: the text rows first (values, states,
// dialogs), then the others in turn, each in the end.
TEST(RowsWithin, TextFirstThenTheOthersInTurn) {
  pc::TermPicture shown = pc::blankPicture(8, 4), want = shown;
  pc::placeText(want, 0, 3, "12.5");  // a value
  want.cells[8].ch = U'\u2801';       // plot dots in rows 1 and 2
  want.cells[16].ch = U'\u2802';
  const std::vector<size_t> cost = {0, 300, 300, 40};
  const std::vector<size_t> text = pc::textBytes(want, shown, cost);
  EXPECT_EQ(text, (std::vector<size_t>{0, 0, 0, 40}));
  int next = 0;
  pc::RowsChosen c = pc::rowsWithin(cost, text, 400, 400, &next, pc::RowChoice::WithinBudget);
  EXPECT_EQ(c.text, (std::vector<int>{3}));
  EXPECT_EQ(c.other, (std::vector<int>{1}));
  c = pc::rowsWithin(cost, text, 400, 400, &next, pc::RowChoice::WithinBudget);
  EXPECT_EQ(c.other, (std::vector<int>{2}));  // the next in turn
  c = pc::rowsWithin(cost, text, 100, 100, &next, pc::RowChoice::WithinBudget);
  EXPECT_TRUE(c.other.empty());
  EXPECT_EQ(c.cut, -1);
  c = pc::rowsWithin(cost, text, 100, 190, &next, pc::RowChoice::Cut);
  EXPECT_TRUE(c.other.empty());  // the one whose turn it is, in part
  EXPECT_EQ(c.cut, 1);
  EXPECT_DOUBLE_EQ(c.cutShare, 0.5);
  c = pc::rowsWithin(cost, text, 100, 400, &next, pc::RowChoice::Cut);
  EXPECT_EQ(c.other, (std::vector<int>{1}));  // the rest of it next
  c = pc::rowsWithin(cost, text, 0, 0, &next, pc::RowChoice::TextOnly);
  EXPECT_TRUE(c.other.empty());
  EXPECT_EQ(c.text, (std::vector<int>{3}));  // nothing fits: the cheapest, so that it moves on
}

}  // namespace
