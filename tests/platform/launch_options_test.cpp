// The launcher's configuration: the file it reads, its sections, and the
// command line over it.
#include "platform/front/launch_options.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "cmdline/parse.h"

namespace {

// Puts a program name in front, since the parser takes arguments laid out as in argv. A parse
// failure is reported with the parser's message, but the values are still returned and the test
// goes on.
cmdline::Values commandLine(std::vector<const char*> args) {
  args.insert(args.begin(), "VX57alg");
  cmdline::Values v;
  std::string error;
  EXPECT_TRUE(cmdline::parseArguments(pc::launcherProgram(), static_cast<int>(args.size()),
                                      args.data(), &v, &error))
      << error;
  return v;
}

TEST(LaunchOptions, WhereTheFileIs) {
  EXPECT_EQ(pc::defaultConfigPath("/x/cfg", "/home/u"), "/x/cfg/fieldlogger/config");
  EXPECT_EQ(pc::defaultConfigPath("relative", "/home/u"), "/home/u/.config/fieldlogger/config");
  EXPECT_EQ(pc::defaultConfigPath(nullptr, "/home/u"), "/home/u/.config/fieldlogger/config");
  EXPECT_EQ(pc::defaultConfigPath(nullptr, nullptr), "");
}

TEST(LaunchOptions, TheFileItsEditionsSectionAndTheCommandLine) {
  char dir[] = "/tmp/launchcfg_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/config";
  std::ofstream(file) << "com1 = /dev/ttyUSB0\ncom2 = sim:gps\nzoom = 2\n"
                         "[VX57alg]\ncom1 = sim:meter\nheadless\n[VX42pro]\nzoom = 4\n";
  const std::string config = "--config=" + file;
  pc::Configuration c = pc::configure(commandLine({config.c_str(), "--com2", "pty"}), "VX57alg");
  ASSERT_EQ(c.error, "");
  EXPECT_TRUE(c.found);
  EXPECT_EQ(c.values.text(pc::kCom1), "sim:meter");  // the edition's section
  EXPECT_EQ(c.values.text(pc::kCom2), "pty");        // the command line
  EXPECT_EQ(c.values.integer(pc::kZoom), 2);         // the common lines
  EXPECT_TRUE(c.values.flag(pc::kHeadless));         //
  EXPECT_EQ(c.values.find(pc::kDir)->origin, cmdline::Origin::Default);
  EXPECT_EQ(cmdline::describeOrigin(*c.values.find(pc::kCom1)), file + ":5 [VX57alg]");
  // The same file for the other edition: com1 falls back to the common line, and headless from the
  // first section must not carry over.
  c = pc::configure(commandLine({config.c_str()}), "VX42pro");
  EXPECT_EQ(c.values.integer(pc::kZoom), 4);
  EXPECT_EQ(c.values.text(pc::kCom1), "/dev/ttyUSB0");
  EXPECT_FALSE(c.values.flag(pc::kHeadless));

  // The default file: $XDG_CONFIG_HOME's, which may be missing; a named one may not.
  const char* xdg = getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate the string getenv returned; afterwards xdg serves only to
  // tell unset from empty.
  const std::string saved = xdg ? xdg : "";
  setenv("XDG_CONFIG_HOME", dir, 1);
  c = pc::configure(commandLine({}), "VX57alg");
  EXPECT_EQ(c.path, std::string(dir) + "/fieldlogger/config");
  EXPECT_FALSE(c.found);
  EXPECT_EQ(c.error, "");
  // The config written above lies directly in dir, not in its fieldlogger subdirectory, so its
  // ttyUSB0 must not show here.
  EXPECT_EQ(c.values.text(pc::kCom1), "/dev/ttyS0");
  ASSERT_EQ(mkdir((std::string(dir) + "/fieldlogger").c_str(), 0755), 0);
  std::ofstream(c.path) << "# mine\ndir = /surveys\ncom3 = pty\n\ncomm1 = x\n";
  c = pc::configure(commandLine({}), "VX57alg");
  EXPECT_EQ(c.error, c.path + ":5: unknown option 'comm1'");
  c = pc::configure(commandLine({"--config", "/nonexistent/config"}), "VX57alg");
  EXPECT_EQ(c.error, "/nonexistent/config: No such file or directory");
  if (xdg)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  std::system(("rm -rf " + std::string(dir)).c_str());
}

// Every option but those that only act (--help) may be set in the file.
TEST(LaunchOptions, TheFileTakesEveryLongOptionThatConfiguresTheMachine) {
  for (const cmdline::Option& o : pc::launcherProgram().options) {
    const std::string name = o.name;
    // A new option in the table must be settable in the file unless its name is added here.
    const bool action =
        name == "help" || name == "version" || name == "config" || name == "list-ports";
    EXPECT_EQ(o.inFile, !action) << name;
  }
}

}  // namespace
