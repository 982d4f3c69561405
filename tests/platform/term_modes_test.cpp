// The modes the terminal front end asks for and puts back (Alt sending
// Esc), and the title that says the ports' states: from terminfo's status
// line or an xterm's title, with nothing in it that a terminal would take
// for a control.
#include "platform/front/term_modes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TermModes, MetaSendsEscapeIsSetOnlyWhereTheTerminalSaysItIsReset) {
  EXPECT_EQ(pc::askMode(pc::kMetaSendsEscape), "\x1b[?1036$p");
  struct Case {
    int answer;
    std::string now, atEnd;
  };
  for (const Case& c : {Case{2, "\x1b[?1036h", "\x1b[?1036l"},  // reset: set, and reset at the end
                        Case{1, "", ""},                        // set already: left alone
                        Case{0, "", ""},                        // not a mode it knows
                        Case{3, "", ""}, Case{4, "", ""}}) {    // fixed
    SCOPED_TRACE(c.answer);
    const pc::ModeChange change = pc::setMode(pc::kMetaSendsEscape, c.answer);
    EXPECT_EQ(change.now, c.now);
    EXPECT_EQ(change.atEnd, c.atEnd);
  }
}

TEST(TermModes, TheTitleFromTheTerminalsOwnSequences) {
  struct Case {
    const char* term;
    std::string title;  // of "COM1 /dev/ttyUSB0 waiting", empty: no title
  };
  const Case cases[] = {
      {"xterm", "\x1b]2;COM1 /dev/ttyUSB0 waiting\a"},           // an xterm: its own sequence
      {"xterm-256color", "\x1b]2;COM1 /dev/ttyUSB0 waiting\a"},  //
      {"tmux-256color", "\x1b]0;COM1 /dev/ttyUSB0 waiting\a"},   // terminfo's status line
      {"rxvt-unicode", "\x1b]2;COM1 /dev/ttyUSB0 waiting\a"},    //
      {"vt100", ""},                                             // none
      {"linux", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    pc::TermCaps caps;
    std::string error;
    if (!pc::loadTermCaps(&caps, &error, c.term)) continue;  // not on this machine
    EXPECT_EQ(pc::titleSequence(caps, "COM1 /dev/ttyUSB0 waiting", true), c.title);
  }
  pc::TermCaps caps;
  caps.titleStart = "<T>";
  caps.titleEnd = "</T>";
  EXPECT_EQ(pc::titleSequence(caps, "a\x1b]b\a\x7f", true),
            "<T>a?]b?"
            "?</T>");
  EXPECT_EQ(pc::titleSequence(caps, "j\xc3\xbcrgen \xc2\x9c", true), "<T>j\xc3\xbcrgen ?</T>");
  EXPECT_EQ(pc::titleSequence(caps, "j\xc3\xbcrgen", false), "<T>j??rgen</T>");
}

}  // namespace
