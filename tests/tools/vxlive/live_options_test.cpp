// vxlive's command line: the options of its table, and the address to
// serve on in its spellings.
#include "live_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The strings are taken by value because argv holds writable pointers into them; they stay alive
// until parseLiveOptions returns. The program's name goes first, as in main, so the options start
// at argv[1].
LiveParsed parse(std::vector<std::string> args, LiveOptions* o, std::string* error) {
  std::vector<char*> argv;
  static std::string name = "vxlive";
  argv.push_back(name.data());
  for (std::string& a : args) argv.push_back(a.data());
  // The closing null pointer is in the array but not in the count, hence size() - 1 below.
  argv.push_back(nullptr);
  return parseLiveOptions(static_cast<int>(argv.size() - 1), argv.data(), *o, error);
}

TEST(LiveOptions, TheOptionsOfItsTable) {
  LiveOptions o;
  std::string error;
  // Values are given both after a space and after "=", and the two arguments that belong to no
  // option must come out as files, in their order.
  ASSERT_EQ(parse({"--dir", "demo", "-l", "0.0.0.0:9000", "--max-gap=2.5", "--crs", "local",
                   "--background=o.tif", "--fix-quality", "1,2,4-8", "A.R57", "B.R57"},
                  &o, &error),
            LiveParsed::Run)
      << error;
  EXPECT_EQ(o.dir, "demo");
  EXPECT_EQ(o.host, "0.0.0.0");
  EXPECT_EQ(o.port, 9000);
  EXPECT_EQ(o.maxGap, 2.5);
  EXPECT_EQ(o.crs.kind, CrsChoice::Kind::Local);
  EXPECT_EQ(o.background, "o.tif");
  // Bit n stands for quality n: 1 and 2 give 0x006, 4 to 8 give 0x1F0, together 0x1F6.
  EXPECT_EQ(o.fixQualities, 0x1F6u);
  EXPECT_EQ(o.files, (std::vector<std::string>{"A.R57", "B.R57"}));
  LiveOptions d;
  // The defaults are checked before d is handed to the later calls, which share it.
  EXPECT_EQ(parse({}, &d, &error), LiveParsed::Run);
  EXPECT_EQ(d.host, "127.0.0.1");
  EXPECT_EQ(d.port, 8080);
  EXPECT_EQ(d.dir, ".");
  EXPECT_EQ(d.fixQualities, kMeasuredFixes);
  EXPECT_EQ(parse({"--help"}, &d, &error), LiveParsed::Help);
  EXPECT_EQ(parse({"--version"}, &d, &error), LiveParsed::Version);
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--bogus"},
                                              {"--dir"},
                                              {"--crs", "wgs84"},
                                              {"--max-gap", "-1"},
                                              {"--fix-quality", "0-5"},
                                              {"--listen", "8080"},
                                              {"-x"}}) {
    EXPECT_EQ(parse(bad, &d, &error), LiveParsed::Bad) << bad[0];
    EXPECT_FALSE(error.empty());
  }
}

TEST(LiveOptions, TheAddressToServeOn) {
  // Brackets keep an IPv6 address's own colons apart from the one before the port, and are not
  // part of the host. Ports run from 0 to 65535, in digits only.
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    int port;
  } cases[] = {
      {"127.0.0.1:8080", true, "127.0.0.1", 8080},
      {"0.0.0.0:0", true, "0.0.0.0", 0},
      {"[::1]:8080", true, "::1", 8080},
      {"[::]:80", true, "::", 80},
      {":9000", true, "127.0.0.1", 9000},
      {"localhost:65535", true, "localhost", 65535},
      {"host", false, "", 0},
      {"h:65536", false, "", 0},
      {"h:", false, "", 0},
      {"h:+80", false, "", 0},
      {"h:8o", false, "", 0},
  };
  for (const Case& c : cases) {
    std::string host, error;
    // No valid port is -1, so even the case expecting 0 shows that the port was written.
    int port = -1;
    EXPECT_EQ(parseListen(c.text, &host, &port, &error), c.ok) << c.text;
    // A refused text has no host or port to compare; those in its row only fill the struct.
    if (!c.ok) continue;
    EXPECT_EQ(host, c.host) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
}

}  // namespace
