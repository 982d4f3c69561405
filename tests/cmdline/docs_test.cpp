// What is made of a table besides the parser: --help within 79 columns,
// manual entries that troff cannot misread, a completion that bash reads
// and that offers every option; and where a program finds itself.
#include "cmdline/docs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "cmdline/help.h"
#include "cmdline/program_path.h"

namespace {

// One small option table is turned into help text, manual entries and a bash completion, and the
// results are compared with exact pieces of text. program() supplies the table, helpText() catches
// what goes to a C stream, and shell() runs a script in a real bash. The last test leaves the
// table aside: it builds a folder in /tmp and searches for a program there by a PATH string of its
// own.
const cmdline::Program& program() {
  using cmdline::Kind;
  // The texts hold what output can trip over: a dot, a backslash and a bare -- in the help of
  // format, a space and a quote in its words.
  static const cmdline::Program p{
      .name = "my-prog",
      .options = {
          {.id = 1,
           .name = "format",
           .letter = 'f',
           .kind = Kind::Text,
           .metavar = "FORMAT",
           .words = "csv|ESRI Shapefile|it's",
           .help = "write FORMAT (see --dir); .dot at a line's start, a \\ and -- too "
                   "and some more words to fold the line past seventy-eight columns"},
          {.id = 2,
           .name = "dir",
           .kind = Kind::Text,
           .metavar = "DIR",
           .complete = cmdline::Complete::Directories,
           .help = "where"},
          {.id = 3, .name = "quiet", .letter = 'q', .help = "say less"},
          {.id = 4,
           .name = "list",
           .kind = Kind::Maybe,
           .metavar = "plain",
           .words = "plain",
           .help = "list"},
      }};
  return p;
}

std::string helpText(const cmdline::Program& p) {
  char* buf = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&buf, &size);
  cmdline::writeOptionHelp(out, p);
  // The stream's buffer and size are sure to be up to date only after a flush or a close, so this
  // comes before text is built.
  std::fclose(out);
  std::string text(buf, size);
  std::free(buf);
  return text;
}

TEST(Help, EveryOptionWithinSeventyNineColumns) {
  const std::string text = helpText(program());
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
  // The help words line up: the longest left part, -f, --format=FORMAT with its indent, takes 21
  // characters and three blanks bring it to 24; the shorter ones are padded to the same width.
  EXPECT_NE(text.find("  -f, --format=FORMAT   write FORMAT"), std::string::npos) << text;
  EXPECT_NE(text.find("      --dir=DIR         where\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  -q, --quiet           say less\n"), std::string::npos) << text;
  EXPECT_NE(text.find("      --list[=plain]    list\n"), std::string::npos) << text;
}

TEST(Manual, OptionsInBoldAndNothingTroffMisreads) {
  std::ostringstream out;
  cmdline::writeManualOptions(out, program());
  const std::string page = out.str();
  EXPECT_NE(
      page.find(".TP\n\\fB\\-f\\fR, \\fB\\-\\-format\\fR=\\fIFORMAT\\fR\nWrite \\fIFORMAT\\fR "
                "(see \\fB\\-\\-dir\\fR);"),
      std::string::npos)
      << page;
  EXPECT_NE(page.find("\\e"), std::string::npos);  // the backslash, as troff writes one
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80u) << line;
    if (line != ".TP") {
      // troff takes a line that begins with a dot as a request, so .dot from the help text must
      // not be folded to the start of a line; .TP is the one request expected here.
      EXPECT_NE(line[0], '.') << line;
    }
  }
}

std::string shell(const std::string& script) {
  char name[] = "/tmp/completion_XXXXXX";
  const int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  close(fd);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before bash opens it.
  std::ofstream(name) << script;
  std::string out;
  if (FILE* p = popen(("bash " + std::string(name) + " 2>&1").c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  unlink(name);
  return out;
}

TEST(Completion, OffersEveryOptionAndTheWordsOfAValue) {
  if (access("/usr/share/bash-completion/bash_completion", R_OK) != 0)
    GTEST_SKIP() << "bash-completion is not installed";
  std::ostringstream out;
  // The completion function _my_prog is called by hand with what bash would pass: command, current
  // word, previous word. compopt becomes a no-op because bash accepts it only during a completion.
  // offers drops its first argument and prints one line a call, so the lines below follow the
  // order of the calls.
  cmdline::writeBashCompletion(out, program());
  // As bash calls it: the words as it splits them (":" and "=" on their own).
  const std::string said =
      shell(". /usr/share/bash-completion/bash_completion\n" + out.str() +
            "compopt() { :; }\n"
            "offers() {\n"
            "  COMP_WORDS=(\"${@:2}\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
            "  COMP_LINE=\"${COMP_WORDS[*]}\"; COMP_LINE=${COMP_LINE// = /=}\n"
            "  COMP_LINE=${COMP_LINE// : /:}; COMP_POINT=${#COMP_LINE}; COMPREPLY=()\n"
            "  _my_prog my-prog \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD - 1]}\"\n"
            "  echo \"${COMPREPLY[*]}\"\n"
            "}\n"
            "offers x my-prog --\n"
            "offers x my-prog -f ''\n"
            "offers x my-prog --format = E\n"
            "offers x my-prog -f it\n"
            "offers x my-prog --list = ''\n"
            "offers x my-prog --list pl\n");
  std::istringstream lines(said);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "--format= --dir= --quiet --list") << said;
  std::getline(lines, line);
  EXPECT_EQ(line, "csv ESRI\\ Shapefile it\\'s") << said;
  std::getline(lines, line);
  EXPECT_EQ(line, "ESRI\\ Shapefile") << said;
  std::getline(lines, line);
  EXPECT_EQ(line, "it\\'s") << said;
  std::getline(lines, line);
  EXPECT_EQ(line, "plain") << said;  // only after '='
  std::getline(lines, line);
  // Without '=' the word pl is an operand and not the value of --list, so nothing is offered.
  EXPECT_EQ(line, "") << said;
}

TEST(ProgramPath, WithoutProcTheProgramIsFoundAsTheShellFoundIt) {
  char dir[] = "/tmp/progpath_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string prog = std::string(dir) + "/vxexport";
  std::ofstream(prog) << "#!/bin/sh\n";
  chmod(prog.c_str(), 0755);
  mkdir((std::string(dir) + "/vxexport.d").c_str(), 0755);
  std::string tried;
  // Along PATH, past a folder without it and one where the name is a folder.
  const std::string path = std::string("/nonexistent:") + dir + "/vxexport.d:" + dir;
  // The third argument stands in for /proc/self/exe and does not exist, which forces the search
  // along the given PATH.
  EXPECT_EQ(cmdline::programPath("vxexport", &tried, "/no/proc/self/exe", path.c_str()), prog);
  // A name with a slash: from the current folder.
  ASSERT_EQ(chdir(dir), 0);
  EXPECT_EQ(cmdline::programPath("./vxexport", &tried, "/no/proc/self/exe", ""), prog);
  // Nowhere: where it looked.
  EXPECT_EQ(cmdline::programPath("vxexport", &tried, "/no/proc/self/exe", "/a:/b"), "");
  // The same string went into the two calls before, so the exact match also requires that nothing
  // from them is left in it.
  EXPECT_EQ(tried, "/no/proc/self/exe, /a/vxexport, /b/vxexport");
  // Leave the folder before it is removed, or the process would go on in a deleted current folder.
  ASSERT_EQ(chdir("/"), 0);
  std::system(("rm -rf " + std::string(dir)).c_str());
  // With /proc, the program itself.
  EXPECT_NE(cmdline::programPath("anything").find("test_cmdline"), std::string::npos);
}

}  // namespace
