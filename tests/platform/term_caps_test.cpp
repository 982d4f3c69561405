// The terminal's sequences as read from terminfo: padding worked out, never
// written as text; terminals that cannot place the cursor refused; NO_COLOR.
#include "platform/front/term_caps.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

// Whether the machine has an entry for the type (ncurses-base has these).
bool known(const char* term) {
  pc::TermCaps caps;
  std::string error;
  return pc::loadTermCaps(&caps, &error, term) ||
         error.find("place the cursor") != std::string::npos;
}

// Sets NO_COLOR (or takes it away) for one test and puts it back after.
class NoColour {
 public:
  explicit NoColour(const char* value) {
    if (const char* v = getenv("NO_COLOR")) saved_ = v, had_ = true;
    if (value)
      setenv("NO_COLOR", value, 1);
    else
      unsetenv("NO_COLOR");
  }
  ~NoColour() {
    if (had_)
      setenv("NO_COLOR", saved_.c_str(), 1);
    else
      unsetenv("NO_COLOR");
  }

 private:
  std::string saved_;
  bool had_ = false;
};

TEST(TermCaps, NoPaddingIsWrittenAsText) {
  NoColour colour(nullptr);
  for (const char* term : {"vt100", "vt102", "vt220", "xterm", "xterm-256color", "linux", "screen",
                           "tmux-256color", "ansi"}) {
    if (!known(term)) continue;
    SCOPED_TRACE(term);
    pc::TermCaps caps;
    std::string error;
    ASSERT_TRUE(pc::loadTermCaps(&caps, &error, term)) << error;
    std::vector<std::string> sent = {caps.enterScreen, caps.leaveScreen,   caps.hideCursor,
                                     caps.showCursor,  caps.blockCursor,   caps.clearAll,
                                     caps.plain,       caps.bold,          caps.reverse,
                                     caps.ringBell,    caps.defaultColours};
    for (int row : {0, 9, 24})
      for (int col : {0, 39, 79}) sent.push_back(caps.moveTo(row, col));
    sent.push_back(caps.moveRight(3));
    if (caps.colours) sent.push_back(caps.foreground(1) + caps.background(0));
    for (const std::string& s : sent) EXPECT_EQ(s.find("$<"), std::string::npos) << s;
    EXPECT_FALSE(caps.reverse.empty());  // the menus' highlight
    EXPECT_FALSE(caps.moveTo(3, 4).empty());
  }
  // The sequences themselves survive: vt100's cursor move, its padding gone.
  pc::TermCaps vt100;
  std::string error;
  ASSERT_TRUE(pc::loadTermCaps(&vt100, &error, "vt100")) << error;
  EXPECT_EQ(vt100.moveTo(2, 7), "\x1b[3;8H");
  EXPECT_EQ(vt100.reverse, "\x1b[7m");
}

// A type the system has no entry for, or none at all, is refused with why
// and what to do: which package to install, or a TERM to set.
TEST(TermCaps, TerminalsThatCannotPlaceTheCursorOrAreUnknownAreRefusedWithWhatToDo) {
  struct Case {
    const char* term;  // nullptr: TERM not set
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"dumb", {"cannot use the terminal type 'dumb': it cannot place the cursor"}},
      {"no-such-terminal",
       {"cannot use the terminal type 'no-such-terminal': this system has no terminfo entry for "
        "it",
        "Debian's ncurses-term", "TERM=xterm-256color"}},
      {"xterm-kitty-no-such", {"no terminfo entry", "Debian's kitty-terminfo"}},
      {"", {"cannot use the terminal: TERM is not set", "TERM=xterm-256color"}},
      {nullptr, {"cannot use the terminal: TERM is not set", "TERM=vt100"}},
  };
  const char* saved = getenv("TERM");
  const std::string savedTerm = saved ? saved : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term ? c.term : "(unset)");
    if (!c.term) unsetenv("TERM");
    pc::TermCaps caps;
    std::string error;
    EXPECT_FALSE(pc::loadTermCaps(&caps, &error, c.term));
    for (const std::string& s : c.said) EXPECT_NE(error.find(s), std::string::npos) << error;
    if (saved) setenv("TERM", savedTerm.c_str(), 1);
  }
}

// Where writing the bottom right cell scrolls (automatic margins without
// xenl), and the line-drawing set with its switches.
TEST(TermCaps, TheBottomRightCellAndTheLineDrawingSet) {
  struct Case {
    const char* term;
    bool lastCellScrolls;
    const char* lineDrawingOn;
  };
  for (const Case& c : {Case{"ansi", true, "\x1b[11m"}, Case{"xterm", false, "\x1b(0"},
                        Case{"vt100", false, "\x0e"}, Case{"linux", false, "\x0e"}}) {
    if (!known(c.term)) continue;
    SCOPED_TRACE(c.term);
    pc::TermCaps caps;
    std::string error;
    ASSERT_TRUE(pc::loadTermCaps(&caps, &error, c.term)) << error;
    EXPECT_EQ(caps.lastCellScrolls, c.lastCellScrolls);
    EXPECT_EQ(caps.lineDrawingOn, c.lineDrawingOn);
    EXPECT_NE(caps.lineDrawingPairs.find('q'), std::string::npos);  // the horizontal line
  }
}

TEST(TermCaps, NoColorLeavesColoursOutAndReverseVideoIn) {
  struct Case {
    const char* noColor;
    bool colours;
  };
  for (const Case& c : {Case{nullptr, true}, Case{"", true}, Case{"1", false}}) {
    SCOPED_TRACE(c.noColor ? c.noColor : "(unset)");
    NoColour colour(c.noColor);
    pc::TermCaps caps;
    std::string error;
    ASSERT_TRUE(pc::loadTermCaps(&caps, &error, "xterm-256color")) << error;
    EXPECT_EQ(caps.colours > 0, c.colours);
    EXPECT_EQ(caps.reverse, "\x1b[7m");
  }
}

}  // namespace
