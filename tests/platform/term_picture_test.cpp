// The terminal front end's drawing: a picture of cells diffed against what
// the terminal shows; and the status line fitted under the screen.
#include "platform/front/term_picture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/front/status_line.h"
#include "platform/machine/endpoint.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_reset.h"
#include "scripted_line.h"

namespace {

pc::TermCaps plainCaps() {
  pc::TermCaps c;
  c.clearAll = "<CLR>";
  c.plain = "<P>";
  c.bold = "<B>";
  c.reverse = "<R>";
  c.hideCursor = "<H>";
  c.showCursor = "<S>";
  c.blockCursor = "<K>";
  return c;
}

TEST(TermPainter, WritesOnlyTheCellsThatChanged) {
  pc::TermCaps caps = plainCaps();
  pc::TermPainter painter(&caps);
  pc::TermPicture pic = pc::blankPicture(10, 3);
  pc::placeText(pic, 2, 1, "abc");
  std::string first = painter.paint(pic);
  EXPECT_EQ(first.rfind("<P><CLR>", 0), 0u) << first;  // the first paint clears and draws all
  EXPECT_NE(first.find("abc"), std::string::npos);

  EXPECT_EQ(painter.paint(pic), "");  // nothing changed: nothing written

  pc::placeText(pic, 3, 1, "X");
  pc::TermPicture line = pc::blankPicture(1, 1);
  line.cells[0] = {U'\u2550', 0, 7};  // reverse video, a box line
  pc::placePicture(pic, line, 9, 2);
  std::string second = painter.paint(pic);
  EXPECT_EQ(second, "\x1b[2;4HX\x1b[3;10H<P><R>\u2550") << second;

  painter.invalidate();  // a resize or a continue: the whole picture again
  EXPECT_EQ(painter.paint(pic).rfind("<P><CLR>", 0), 0u);
}

// On a terminal with colours a cell shows in the computer's colours; light
// grey on black is the terminal's own, so plain text writes no colour.
TEST(TermPainter, ColoursWhereTheTerminalHasThem) {
  pc::TermCaps caps = plainCaps();
  caps.colours = 16;
  caps.setForeground = "<F%p1%d>";
  caps.setBackground = "<G%p1%d>";
  pc::TermPainter painter(&caps);
  pc::TermPicture pic = pc::blankPicture(3, 1);
  pic.cells[0] = {U'a', 7, 0};
  pic.cells[1] = {U'b', 14, 1};  // yellow on blue
  pic.cells[2] = {U'c', 0, 7};   // reverse video
  std::string out = painter.paint(pic);
  EXPECT_NE(out.find("\x1b[1;1Ha<F11><G4>b<P><R>c"), std::string::npos) << out;

  // The graphic screen's cells are solid: white on black and blank black
  // cells set both colours, whatever the terminal's own background is.
  pc::TermPainter graphic(&caps);
  pc::TermPicture g = pc::blankPicture(3, 1);
  g.cells[0] = {U'a', 15, 0, true};
  g.cells[1] = {U' ', 0, 0, true};
  g.cells[2] = {U'b', 7, 0, true};
  out = graphic.paint(g);
  EXPECT_NE(out.find("\x1b[1;1H<F15><G0>a<F0> <F7>b"), std::string::npos) << out;
}

// A change writes only what differs: the colours alone when only they
// change, the cells of a short gap again rather than a move, a move to the
// right rather than to a place; the look in force stays from one paint to
// the next.
TEST(TermPainter, FewestBytesForMovesAndLooks) {
  pc::TermCaps caps = plainCaps();
  caps.colours = 16;
  caps.setForeground = "<F%p1%d>";
  caps.setBackground = "<G%p1%d>";
  caps.defaultColours = "<O>";
  caps.cuf = "<C%p1%d>";
  pc::TermPainter painter(&caps);
  pc::TermPicture pic = pc::blankPicture(30, 2);
  painter.paint(pic);
  pic.cells[0] = {U'a', 11, 0};   // light cyan
  pic.cells[2] = {U'b', 11, 0};   // a blank between in another look: moved over
  pic.cells[20] = {U'c', 11, 0};  // a long gap: moved over
  pic.cells[21] = {U'd', 7, 0};   // back to the terminal's own colours
  pic.cells[23] = {U'e', 11, 7};  // on light grey: both colours
  EXPECT_EQ(painter.paint(pic), "\x1b[1;1H<F14>a<C1>b<C17>c<P>d <F14><G7>e");
  pic.cells[1] = {U'z', 11, 0};
  pic.cells[22] = {U'y', 11, 7};
  EXPECT_EQ(painter.paint(pic), "\x1b[1;2H<P><F14>z<C20><G7>y");  // only where it changed
  pic.cells[0] = {U'A', 11, 0};
  pic.cells[2] = {U'B', 11, 0};
  EXPECT_EQ(painter.paint(pic), "\x1b[1;1H<P><F14>AzB");  // the cell between written again
}

// A terminal that understands plainCaps() and the moves and shifts the
// painter writes, showing characters only (looks are left out).
class CharTerminal {
 public:
  CharTerminal(int cols, int rows) : cols_(cols), cells_(rows, std::u32string(cols, U' ')) {}
  void feed(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
      int a = 0, b = 0, n = 0;
      char kind = 0;
      if (std::sscanf(s.c_str() + i, "\x1b[%d;%dH%n", &a, &b, &n) == 2 && n > 0) {
        row_ = a - 1, col_ = b - 1;
      } else if (std::sscanf(s.c_str() + i, "<%c%d>%n", &kind, &a, &n) == 2 && n > 0) {
        std::u32string& r = cells_[row_];
        if (kind == 'C') col_ += a;
        if (kind == 'L') col_ -= a;
        if (kind == 'D') r = r.substr(0, col_) + r.substr(col_ + a) + std::u32string(a, U'?');
        if (kind == 'I')
          r = (r.substr(0, col_) + std::u32string(a, U'?') + r.substr(col_)).substr(0, cols_);
      } else if (s.compare(i, 5, "<CLR>") == 0) {
        for (auto& r : cells_) r.assign(cols_, U' ');
        n = 5;
      } else if (s[i] == '<') {
        n = static_cast<int>(s.find('>', i) - i) + 1;  // an attribute or the cursor's shape
      } else if (s[i] == '\r' || s[i] == '\n' || s[i] == '\b') {
        s[i] == '\r' ? col_ = 0 : s[i] == '\b' ? --col_ : ++row_;
        n = 1;
      } else {
        const auto c = static_cast<unsigned char>(s[i]);
        n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t ch = n == 1 ? c : c & (0x3F >> (n - 1));
        for (int k = 1; k < n; ++k) ch = ch << 6 | (s[i + k] & 0x3F);
        EXPECT_LT(col_, cols_) << "written past the last column";
        cells_[row_][col_++] = ch;
      }
      i += static_cast<size_t>(n);
    }
  }
  bool shows(const pc::TermPicture& p) const {
    for (int r = 0; r < p.rows; ++r)
      for (int c = 0; c < p.cols; ++c)
        if (cells_[r][c] != p.at(c, r).ch) return false;
    return true;
  }

 private:
  int cols_, row_ = 0, col_ = 0;
  std::vector<std::u32string> cells_;
};

// A plot scrolling left under fixed labels: where the terminal can delete
// and insert characters, each row's band is moved by it and only the new
// cells are written; the terminal shows the picture after every paint, by
// whatever steps the plot moved, and without those capabilities too. Where
// it can also move down a row and left, the deletes go first, down the
// rows' starts, and then the new cells, down their ends.
TEST(TermPainter, AScrollingPlotIsMovedByTheTerminal) {
  size_t oneColumn[3] = {};
  for (int can : {0, 1, 2}) {  // no shifts; shifts; shifts and moves down and left
    const bool canShift = can > 0;
    pc::TermCaps caps = plainCaps();
    caps.cuf = "<C%p1%d>";
    if (canShift) caps.dch = "<D%p1%d>", caps.ich = "<I%p1%d>";
    if (can == 2) caps.cub = "<L%p1%d>", caps.left = "\b", caps.down = "\n";
    caps.nextLine = "\r\n";
    pc::TermPainter painter(&caps);
    CharTerminal term(24, 4);
    auto plot = [](int t) {
      pc::TermPicture p = pc::blankPicture(24, 4);
      for (int x = 0; x < 18; ++x) {
        const int v = (x + t) % 4;  // a saw-tooth, a dot a column
        p.cells[static_cast<size_t>(v) * 24 + x].ch = U'\u2800' + 1 + (x + t) % 200;
      }
      pc::placeText(p, 19, 0, "100");
      pc::placeText(p, 19, 3, "0");
      return p;
    };
    term.feed(painter.paint(plot(0)));
    ASSERT_TRUE(term.shows(plot(0)));
    size_t moved = 0;
    for (int t : {1, 2, 4, 5, 8, 9, 12}) {
      const std::string out = painter.paint(plot(t));
      term.feed(out);
      EXPECT_TRUE(term.shows(plot(t))) << "step " << t << ": " << out;
      if (t == 1) moved = out.size();
    }
    // One column further: a delete at the band's start and an insert at its
    // end in each row that has dots, and the new column, instead of the dots.
    if (canShift) {
      EXPECT_LT(moved, 80u);
      pc::TermPainter again(&caps);
      again.paint(plot(0));
      const std::string one = again.paint(plot(1));
      EXPECT_NE(one.find(can == 2 ? "<D1>\n<D1>\n<D1>\n<D1>" : "<D1>"), std::string::npos) << one;
      oneColumn[can] = one.size();
    }
  }
  EXPECT_LT(oneColumn[2], oneColumn[1]);
}

// A plot too costly for the line painted a part at a time, the text first
// and the rest in turn, under a value that changes at every picture: after
// every part the terminal shows what the painter says it shows, and once
// the picture stops changing the parts add up to it.
TEST(TermPainter, PartsOfAPaintAddUpToThePicture) {
  pc::TermCaps caps = plainCaps();
  caps.cuf = "<C%p1%d>";
  caps.dch = "<D%p1%d>", caps.ich = "<I%p1%d>";
  caps.cub = "<L%p1%d>", caps.left = "\b", caps.down = "\n";
  caps.nextLine = "\r\n";
  const int cols = 40, rows = 12;
  auto picture = [&](int t) {
    pc::TermPicture p = pc::blankPicture(cols, rows);
    for (int x = 0; x < cols - 4; ++x) {
      const int y = 1 + (x * 7 + t * 3) % (rows - 3);
      p.cells[static_cast<size_t>(y) * cols + x].ch = U'\u2800' + 1 + (x + t) % 200;
    }
    char value[16];
    std::snprintf(value, sizeof value, "Cond: %6.2f", 20.0 + t * 0.37);
    pc::placeText(p, 0, rows - 1, value);
    pc::placeText(p, 0, 0, t % 5 ? "Logging" : "Stand By");
    return p;
  };
  pc::TermPainter painter(&caps);
  CharTerminal term(cols, rows);
  int next = 0;
  for (int t = 0; t < 60; ++t) {
    const pc::TermPicture want = picture(t < 50 ? t : 50);
    pc::TermPainter dry = painter;
    dry.paint(want);
    pc::TermPicture part = painter.shown();
    if (part.cols != cols) part = pc::blankPicture(cols, rows);
    const size_t budget = 20 + (t * 37) % 200;
    const pc::RowsChosen chosen =
        pc::rowsWithin(dry.rowBytes(), pc::textBytes(want, part, dry.rowBytes()), budget, budget,
                       &next, pc::RowChoice::Cut);
    pc::takeText(part, want, chosen.text);
    term.feed(painter.paint(part));
    pc::takeRows(part, want, chosen.other);
    if (chosen.cut >= 0) pc::takeRowPart(part, want, chosen.cut, chosen.cutShare);
    term.feed(painter.paint(part));
    ASSERT_TRUE(term.shows(painter.shown())) << "picture " << t;
    // The text goes first: the value, whenever the text fits.
    const size_t textBytes = dry.rowBytes()[0] + dry.rowBytes()[rows - 1];
    if (dry.rowBytes()[rows - 1] > 0 && textBytes <= budget) {
      EXPECT_EQ(chosen.text.empty() ? -1 : chosen.text.back(), rows - 1) << "picture " << t;
    }
  }
  EXPECT_TRUE(term.shows(picture(50)));
}

// The graphic screen's blanks set no text colour of their own: a curve's
// dots and the blanks between them are written in one look.
TEST(TermPainter, GraphicBlanksKeepTheLookInForce) {
  pc::TermCaps caps = plainCaps();
  caps.colours = 16;
  caps.setForeground = "<F%p1%d>";
  caps.setBackground = "<G%p1%d>";
  pc::TermPainter painter(&caps);
  pc::TermPicture g = pc::blankPicture(5, 1);
  for (int c = 0; c < 5; ++c)
    g.cells[c] = {c % 2 ? U' ' : U'\u2801', c % 2 ? uint8_t{0} : uint8_t{15}, 0, true};
  std::string out = painter.paint(g);
  EXPECT_NE(out.find("\x1b[1;1H<F15><G0>\u2801 \u2801 \u2801"), std::string::npos) << out;
  g.cells[1] = {U'\u2802', 15, 0, true};
  g.cells[3] = {U' ', 0, 0, true};
  g.cells[0] = {U' ', 0, 0, true};
  EXPECT_EQ(painter.paint(g), "\x1b[1;1H \u2802");  // nothing else changed
}

// Another screen (the graphic one after a menu): where clearing fills in
// the background in force, the terminal is cleared in the blank most of it
// is and only the rest written; elsewhere cleared in its own colours.
TEST(TermPainter, AnotherScreenIsClearedInItsBackground) {
  pc::TermCaps caps = plainCaps();
  caps.colours = 8;
  caps.setForeground = "<F%p1%d>";
  caps.setBackground = "<G%p1%d>";
  caps.defaultColours = "<O>";
  pc::TermPicture menu = pc::blankPicture(20, 4);
  pc::placeText(menu, 2, 1, "Monitoring");
  pc::TermPicture graphic = pc::blankPicture(20, 4);
  for (auto& c : graphic.cells) c = {U' ', 0, 0, true};  // a black screen of its own
  graphic.cells[5] = {U'\u2801', 15, 0, true};
  for (bool bce : {true, false}) {
    caps.erasesInColour = bce;
    pc::TermPainter painter(&caps);
    painter.paint(menu);
    const std::string out = painter.paint(graphic);
    if (bce) {
      EXPECT_EQ(out.rfind("<P><F0><G0><CLR>", 0), 0u) << out;
      EXPECT_LT(out.size(), 60u) << out;  // the dot, not 80 blanks
    } else {
      EXPECT_EQ(out.find("<CLR>"), std::string::npos) << out;  // each blank written black
      EXPECT_GT(out.size(), 80u);
    }
    EXPECT_EQ(painter.paint(graphic), "");
  }
}

// A terminal without colours shows a black cell of the graphic screen as it
// shows any blank: nothing to write for it.
TEST(TermPainter, WithoutColoursCellsThatLookAlikeAreAlike) {
  pc::TermCaps caps = plainCaps();
  pc::TermPainter painter(&caps);
  pc::TermPicture text = pc::blankPicture(10, 1);
  pc::placeText(text, 0, 0, "ab");
  painter.paint(text);
  pc::TermPicture graphic = text;
  for (int c = 2; c < 10; ++c) graphic.cells[c] = {U' ', 15, 0, true};
  graphic.cells[0] = {U'a', 7, 0, true};
  EXPECT_EQ(painter.paint(graphic), "");
  graphic.cells[1] = {U'b', 15, 0, true};  // bright: bold where there are no colours
  EXPECT_EQ(painter.paint(graphic), "\x1b[1;2H<P><B>b");
}

TEST(TermPainter, ShowsTheCursorWhereThePictureHasIt) {
  pc::TermCaps caps = plainCaps();
  pc::TermPainter painter(&caps);
  pc::TermPicture pic = pc::blankPicture(4, 2);
  std::string hidden = painter.paint(pic);
  EXPECT_NE(hidden.find("<H>"), std::string::npos);
  pic.cursorRow = 1;
  pic.cursorCol = 2;
  EXPECT_EQ(painter.paint(pic), "\x1b[2;3H<S>");
  pic.solidCursor = true;
  EXPECT_EQ(painter.paint(pic), "<K>");
}

// Outside UTF-8 a box line is the line-drawing set's, switched into and
// out of around it; a reset of the attributes may have left the set, so
// the painter says which set it wants after one; the locale's own
// characters are its bytes.
TEST(TermPainter, InTheTerminalsOwnSet) {
  pc::TermCaps caps = plainCaps();
  caps.lineDrawingOn = "<A>";
  caps.lineDrawingOff = "<a>";
  caps.charset = pc::TermCharset("ISO-8859-1", "qqxx");
  pc::TermPainter painter(&caps);
  pc::TermPicture pic = pc::blankPicture(8, 2);
  pc::placeText(pic, 0, 0, "a");
  pic.cells[1] = {U'─', 7, 0};  // a box line
  pic.cells[2] = {U'─', 7, 0};
  pic.cells[3] = {U'é', 7, 0};  // e acute: Latin-1 has it
  pic.cells[4] = {U'═', 0, 7};  // reverse video, a double line
  std::string out = painter.paint(pic);
  EXPECT_EQ(out.substr(0, out.find("<H>")), "<P><CLR>\x1b[1;1H<a>a<A>qq<a>\xE9<P><R><A>q") << out;
  // The set in force is kept from paint to paint.
  pic.cells[5] = {U'─', 0, 7};
  EXPECT_EQ(painter.paint(pic), "\x1b[1;6Hq");
  for (unsigned char b : out) EXPECT_FALSE(b >= 0x80 && b <= 0x9F) << int(b);
}

// Where writing the bottom right cell scrolls the screen, it is never
// written: its character goes in the column before and an inserted blank
// pushes it there, or, where the terminal cannot insert, it is left out.
TEST(TermPainter, NeverTheBottomRightCellWhereItScrolls) {
  pc::TermCaps caps = plainCaps();
  caps.lastCellScrolls = true;
  pc::TermPainter painter(&caps);
  pc::TermPicture pic = pc::blankPicture(4, 2);
  pc::placeText(pic, 0, 0, "abcd");
  pc::placeText(pic, 0, 1, "efgh");
  const std::string out = painter.paint(pic);
  EXPECT_NE(out.find("abcd"), std::string::npos) << out;
  EXPECT_NE(out.find("efg"), std::string::npos) << out;
  EXPECT_EQ(out.find('h'), std::string::npos) << out;
  pc::placeText(pic, 3, 1, "X");
  EXPECT_EQ(painter.paint(pic), "");

  pc::TermCaps insertCaps = plainCaps();
  insertCaps.lastCellScrolls = true;
  insertCaps.dch = "<D%p1%d>";
  insertCaps.ich = "<I%p1%d>";
  pc::TermPainter inserting(&insertCaps);
  const std::string pushed = inserting.paint(pic);
  EXPECT_EQ(pushed.substr(pushed.find("efg")), "efg\x1b[2;3HX\x1b[2;3H<I1>g<H>") << pushed;
  pc::placeText(pic, 3, 1, "Y");
  EXPECT_EQ(inserting.paint(pic), "\x1b[2;3HY\x1b[2;3H<I1>g");
}

TEST(StatusLine, PortsFirstThenTheMachinesKeysAsRoomAllows) {
  pc::resetMachine();
  pc::bindPort(0, std::make_unique<ScriptedLine>("/dev/pts/7"));
  pc::bindPort(1, std::make_unique<ScriptedLine>("sim:meter"));
  std::string wide = pc::statusLineText(140, 0);
  EXPECT_EQ(wide.rfind("COM1 /dev/pts/7 ready  COM2 sim:meter ready", 0), 0u) << wide;
  EXPECT_NE(wide.find("Esc+1..0 F1..F10 F6 trigger F7 marker F8 wheel tick F9 auto wheel F10 GPS "
                      "fix F12 screenshot"),
            std::string::npos)
      << wide;
  EXPECT_EQ(wide.size(), 140u);
  std::string brief = pc::statusLineText(98, 0);
  EXPECT_NE(brief.find("Esc+n Fn F6 trig F7 mark F8 tick F9 auto F10 fix F12 png"),
            std::string::npos)
      << brief;
  // In 80 columns the ports say their state only when it is not well.
  std::string narrow = pc::statusLineText(80, 0);
  EXPECT_EQ(narrow,
            "COM1 /dev/pts/7  COM2 sim:meter         Esc+n Fn F6 trig F7 mark F8 tick F9 auto");
  std::string short70 = pc::statusLineText(70, 0);  // keys that do not fit are left out
  EXPECT_EQ(short70, "COM1 /dev/pts/7  COM2 sim:meter       Esc+n Fn F6 trig F7 mark F8 tick");
  // Shorter still, devices lose their "/dev/", and the line is cut at the
  // end of a word, never inside one.
  EXPECT_EQ(pc::statusLineText(26, 0), "COM1 pts/7  COM2 sim:meter");
  EXPECT_EQ(pc::statusLineText(24, 0), "COM1 pts/7  COM2");
  // A notice takes the keys' place, the states said briefly where it must.
  const std::string wrote = "F12: wrote screen-20260305-094000.png";
  EXPECT_EQ(pc::statusLineText(90, 0, wrote),
            "COM1 /dev/pts/7 ready  COM2 sim:meter ready" + std::string(10, ' ') + wrote);
  EXPECT_EQ(pc::statusLineText(80, 0, wrote),
            "COM1 /dev/pts/7  COM2 sim:meter" + std::string(12, ' ') + wrote);
  EXPECT_EQ(pc::statusLineText(20, 0, wrote), "F12: wrote");
  // Where the status line has no row, the title says the states in full.
  EXPECT_EQ(pc::statusTitleText("VX57alg", 0),
            "VX57alg: COM1 /dev/pts/7 ready  COM2 sim:meter ready");
  pc::unbindAllPorts();
}

}  // namespace
