// Options read by a program's table: the command line in every form a user
// writes it, the values each kind refuses, and the configuration file.
#include "cmdline/parse.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Command lines and configuration texts are run through one option table, and the stored values,
// their origins, the operands and the error messages are compared with what a user should see.
// parse() and readFile() wrap the two readers and hand back success, values and error together, so
// a test can check a refusal as easily as a value. The last test joins both paths by laying
// defaults, file and command line over one another.
enum { kAll, kDir, kQuiet, kZoom, kGap, kSpeed, kConfig, kCom1, kCom2, kPorts };

const cmdline::Program& program() {
  using cmdline::Kind;
  // max-gap and max-speed, like com1 and com2, share a beginning so that a shortened name can be
  // ambiguous, while di and zo each fit one option.
  static const cmdline::Program p{
      .name = "prog",
      .options = {
          {.id = kAll, .name = "all", .letter = 'a'},
          {.id = kDir, .name = "dir", .letter = 'd', .kind = Kind::Text, .metavar = "DIR"},
          {.id = kQuiet, .name = "quiet", .letter = 'q'},
          {.id = kZoom, .name = "zoom", .kind = Kind::Integer, .min = 1, .max = 4},
          {.id = kGap, .name = "max-gap", .kind = Kind::Decimal, .min = 0, .max = 86400},
          {.id = kSpeed, .name = "max-speed", .kind = Kind::Choice, .words = "9600|19200"},
          {.id = kConfig, .name = "config", .kind = Kind::Text, .inFile = false},
          {.id = kCom1, .name = "com1", .kind = Kind::Text},
          {.id = kCom2, .name = "com2", .kind = Kind::Text},
          {.id = kPorts, .name = "list-ports", .kind = Kind::Maybe, .words = "plain"},
      }};
  return p;
}

struct Parsed {
  bool ok;
  cmdline::Values values;
  std::string error;
};

// args holds the words after the program's name; prog goes in front as argv[0], so the count
// passed on is one more than the caller wrote.
Parsed parse(std::vector<const char*> args, const cmdline::Program& p = program()) {
  args.insert(args.begin(), "prog");
  Parsed r;
  r.ok =
      cmdline::parseArguments(p, static_cast<int>(args.size()), args.data(), &r.values, &r.error);
  return r;
}

TEST(Arguments, EveryFormOfAValue) {
  // Each gives dir = x, zoom = 2.
  const std::vector<std::vector<const char*>> forms = {
      {"--dir", "x", "--zoom", "2"}, {"--dir=x", "--zoom=2"}, {"-d", "x", "--zoom", "2"},
      {"-dx", "--zoom=2"},           {"--di", "x", "--zo=2"}, {"-qad", "x", "--zoom", "2"},
  };
  // -qad x is two flags and then d, which takes the next word; --di and --zo work because each
  // begins just one option's name.
  for (const auto& f : forms) {
    const Parsed r = parse(f);
    ASSERT_TRUE(r.ok) << f[0] << ": " << r.error;
    EXPECT_EQ(r.values.text(kDir), "x") << f[0];
    EXPECT_EQ(r.values.integer(kZoom), 2) << f[0];
    EXPECT_EQ(r.values.find(kDir)->origin, cmdline::Origin::CommandLine);
  }
  // The last of two wins; a value may begin with a dash or be "=".
  Parsed r = parse({"--dir", "a", "--dir=b", "--com1", "-x", "--com2="});
  // What fails is --com2= with nothing after the sign. The next call differs in that alone: there
  // = is a word of its own and becomes the value.
  EXPECT_FALSE(r.ok);
  r = parse({"--dir", "a", "--dir=b", "--com1", "-x", "--com2", "="});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.values.text(kDir), "b");
  EXPECT_EQ(r.values.text(kCom1), "-x");
  EXPECT_EQ(r.values.text(kCom2), "=");
}

// A flag that may be given a word, after '=' only.
TEST(Arguments, AFlagWithAValueOfItsOwn) {
  Parsed r = parse({"--list-ports", "plain"});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.values.has(kPorts));
  // The option is present but has no word, since plain was a separate argument and went to the
  // operands.
  EXPECT_EQ(r.values.text(kPorts), "");
  EXPECT_EQ(r.values.operands, std::vector<std::string>{"plain"});
  r = parse({"--list-ports=plain"});
  EXPECT_EQ(r.values.text(kPorts), "plain");
  r = parse({"--list-ports=x"});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "--list-ports takes plain, not 'x'");
}

TEST(Arguments, OperandsAnywhereUntilTheEnd) {
  // A lone - is an operand and d belongs to --dir. The -- itself is dropped and the words behind
  // it are kept as they are, so --all sets nothing.
  Parsed r = parse({"one", "-q", "-", "--dir", "d", "two", "--", "--all", "-q"});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.values.operands, (std::vector<std::string>{"one", "-", "two", "--all", "-q"}));
  EXPECT_FALSE(r.values.has(kAll));
  // A program whose first operand hands the rest to another.
  cmdline::Program p = program();
  p.optionsEndAtOperand = true;
  // --zoom=9 is out of range and --bogus is unknown, yet both pass as plain words: the reading of
  // options ended at VX57alg.
  r = parse({"-q", "VX57alg", "--zoom=9", "--bogus"}, p);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.values.operands, (std::vector<std::string>{"VX57alg", "--zoom=9", "--bogus"}));
}

TEST(Arguments, WhatIsWrongNamesTheOption) {
  const struct {
    std::vector<const char*> args;
    const char* error;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-qx"}, "unknown option '-x'"},
      {{"--all=1"}, "option '--all' takes no value"},
      {{"--dir"}, "option '--dir' needs a value (DIR)"},
      {{"-d"}, "option '-d' needs a value (DIR)"},
      {{"--dir="}, "option '--dir' needs a value (DIR)"},
      {{"--max"}, "option '--max' is ambiguous (--max-gap or --max-speed)"},
      {{"--com"}, "option '--com' is ambiguous (--com1 or --com2)"},
      {{"--=x"}, "unknown option '--'"},
      {{"--zoom=2x"}, "--zoom takes a whole number from 1 to 4, not '2x'"},
      {{"--zoom", "5"}, "--zoom takes a whole number from 1 to 4, not '5'"},
      {{"--zoom=0"}, "--zoom takes a whole number from 1 to 4, not '0'"},
      {{"--zoom=+2"}, "--zoom takes a whole number from 1 to 4, not '+2'"},
      {{"--zoom= 2"}, "--zoom takes a whole number from 1 to 4, not ' 2'"},
      {{"--zoom=0x2"}, "--zoom takes a whole number from 1 to 4, not '0x2'"},
      {{"--zoom=2.0"}, "--zoom takes a whole number from 1 to 4, not '2.0'"},
      {{"--zoom=99999999999999999999"}, "--zoom takes a whole number from 1 to 4"},
      {{"--max-gap=-1"}, "--max-gap takes a number from 0 to 86400, not '-1'"},
      {{"--max-gap=1e3"}, "--max-gap takes a number from 0 to 86400, not '1e3'"},
      {{"--max-gap=inf"}, "--max-gap takes a number from 0 to 86400, not 'inf'"},
      {{"--max-gap=1.2.3"}, "--max-gap takes a number from 0 to 86400, not '1.2.3'"},
      {{"--max-gap=."}, "--max-gap takes a number from 0 to 86400, not '.'"},
      {{"--max-gap=86400.5"}, "--max-gap takes a number from 0 to 86400, not '86400.5'"},
      {{"--max-speed=1200"}, "--max-speed takes 9600 or 19200, not '1200'"},
  };
  for (const auto& c : cases) {
    const Parsed r = parse(c.args);
    EXPECT_FALSE(r.ok) << c.args[0];
    // The text may stand anywhere in the message, which lets a row leave out the rest, as the one
    // with the twenty-digit number does. That number does not fit in 64 bits and must be refused
    // like any other value out of range.
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.args[0] << ": " << r.error;
  }
  // Both limits belong to the range, and a digit on one side of the point is enough; the lone
  // point among the errors above has none.
  for (const char* good : {"--max-gap=0", "--max-gap=.5", "--max-gap=5.", "--max-gap=86400"})
    EXPECT_TRUE(parse({good}).ok) << good;
  EXPECT_DOUBLE_EQ(parse({"--max-gap=2.5"}).values.decimal(kGap), 2.5);
}

struct FileRead {
  bool ok;
  cmdline::Values values;
  std::string error;
};

// own is the program whose section applies. The list in braces names the sections a file may have,
// cfg is the file's name in messages, and /home/u is what ~ becomes.
FileRead readFile(const std::string& text, const std::string& own = "VX57alg") {
  std::istringstream in(text);
  FileRead r;
  r.ok = cmdline::readConfig(program(), in, "cfg", {own, {"VX57alg", "VX57pro"}}, "/home/u",
                             &r.values, &r.error);
  return r;
}

TEST(ConfigFile, LinesItTakes) {
  // Lines count from 1, with comments, blank lines and section headings included, which puts dir
  // on 3 and max-gap on 12. The zoom=3 line ends in a carriage return that must not become part of
  // the number.
  const FileRead r = readFile(
      "# a comment\n"
      "\n"
      "   dir = ~/surveys   # where they go\n"
      "zoom=3\r\n"
      "--com2 = sim:gps\n"
      "all\n"
      "quiet = no\n"
      "com1 = \"/dev/my #1 port\"\n"
      "[VX57pro]\n"
      "zoom = 4\n"
      "[ vx57alg ]\n"
      "max-gap = 2.5\n");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.values.text(kDir), "/home/u/surveys");
  EXPECT_EQ(r.values.integer(kZoom), 3);  // VX57pro's section is not this program's
  EXPECT_EQ(r.values.text(kCom2), "sim:gps");
  EXPECT_TRUE(r.values.flag(kAll));
  EXPECT_FALSE(r.values.flag(kQuiet));
  // Inside quotes a # does not begin a comment, as it does on the dir line, and the quotes are not
  // part of the value.
  EXPECT_EQ(r.values.text(kCom1), "/dev/my #1 port");
  const cmdline::Setting* gap = r.values.find(kGap);
  ASSERT_NE(gap, nullptr);
  EXPECT_EQ(gap->line, 12);
  // The section applies although its case and blanks differ from VX57alg; the origin shows the
  // name as the file spells it, less the blanks.
  EXPECT_EQ(cmdline::describeOrigin(*gap), "cfg:12 [vx57alg]");
  EXPECT_EQ(cmdline::describeOrigin(*r.values.find(kDir)), "cfg:3");
  // Without a section of its own, only the common lines apply.
  EXPECT_EQ(readFile("zoom = 1\n[VX57alg]\nzoom = 2\n", "VX42alg").values.integer(kZoom), 1);
}

TEST(ConfigFile, ALineItDoesNotKnowIsNamed) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"dir = a\nzom = 3\n", "cfg:2: unknown option 'zom'"},
      {"[VX57pro]\nzom = 3\n", "cfg:2: unknown option 'zom'"},  // another's section, checked too
      {"[VX57ag]\n", "cfg:1: unknown section '[VX57ag]' (sections: VX57alg and VX57pro)"},
      {"[VX57alg\n", "cfg:1: unknown section '[VX57alg'"},
      {"config = other\n", "cfg:1: 'config' is for the command line only"},
      {"zoom = 2x\n", "cfg:1: zoom takes a whole number from 1 to 4, not '2x'"},
      {"zoom\n", "cfg:1: zoom needs a value"},
      {"dir =\n", "cfg:1: dir needs a value"},
      {"all = maybe\n", "cfg:1: all takes yes or no, not 'maybe'"},
      {"com1 = \"/dev/x\n", "cfg:1: a quote is not closed"},
      {"com1 = \"/dev/x\" y\n", "cfg:1: a quote is not closed, or text follows it"},
      {"di = x\n", "cfg:1: unknown option 'di'"},  // no short cuts in a file
      {"= x\n", "cfg:1: unknown option ''"},
  };
  for (const auto& c : cases) {
    const FileRead r = readFile(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    // rfind from position 0 tests whether the message starts with the text, so the line number
    // must be right but a row may stop before the message's end.
    EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << c.text << " -> " << r.error;
  }
}

TEST(ConfigFile, TheCommandLineWinsOverTheFileAndTheFileOverTheDefaults) {
  cmdline::Program p = program();
  // The ids serve as positions in options here (kZoom is 3, the fourth entry), so the enum and the
  // table must keep the same order.
  p.options[kZoom].defaultValue = "1";
  p.options[kDir].defaultValue = ".";
  p.options[kCom1].defaultValue = "/dev/ttyS0";
  cmdline::Values v = cmdline::defaults(p);
  // What is laid on later wins, so the weakest source goes first: zoom goes from 1 to 3 to 2, dir
  // from . to /f, and com1 keeps its default because neither source sets it.
  v.overlay(readFile("zoom = 3\ndir = /f\n").values);
  v.overlay(parse({"--zoom", "2"}).values);
  EXPECT_EQ(v.integer(kZoom), 2);
  EXPECT_EQ(v.find(kZoom)->origin, cmdline::Origin::CommandLine);
  EXPECT_EQ(v.text(kDir), "/f");
  EXPECT_EQ(v.find(kDir)->origin, cmdline::Origin::File);
  EXPECT_EQ(v.text(kCom1), "/dev/ttyS0");
  EXPECT_EQ(cmdline::describeOrigin(*v.find(kCom1)), "default");
}

}  // namespace
