// The logger command, fieldlogger EDITION [OPTION]...: starts an edition of
// the field logger, found in the folder of the editions beside this
// program's own (so that an installation can be moved). It reads its own
// options by its table (launch_options.h) and hands the edition the rest.
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cmdline/help.h"
#include "cmdline/parse.h"
#include "cmdline/program_path.h"
#include "cmdline/version.h"
#include "platform/front/launch_options.h"

#ifndef LIBEXEC_FROM_BIN
#define LIBEXEC_FROM_BIN "../libexec/fieldlogger"
#endif

namespace {

void usage(std::FILE* out) {
  std::fprintf(out,
               "Usage: fieldlogger EDITION [OPTION]...\n"
               "       fieldlogger --list | --list-ports[=plain] | --help | --version\n"
               "Starts the field data logger of an edition (a meter and a field computer) in the\n"
               "terminal; \"fieldlogger EDITION --help\" lists the edition's options.\n\n"
               "Editions (case does not matter):\n");
  std::string all;
  for (const std::string& e : pc::editionNames()) all += (all.empty() ? "" : " ") + e;
  std::fprintf(out, "  ");
  cmdline::writeFolded(out, 2, 2, all, 78);
  std::fputc('\n', out);
  cmdline::writeOptionHelp(out, pc::commandProgram());
  std::fputc('\n', out);
}

// The options in force for every edition, then what each edition's own
// section of the file changes.
void listInForce(std::FILE* out, const cmdline::Values& given) {
  const pc::Configuration common = pc::configure(given, "");
  pc::writeConfigurationHelp(out, common, "");
  if (!common.error.empty()) return;
  for (const std::string& e : pc::editionNames()) {
    const pc::Configuration own = pc::configure(given, e);
    cmdline::Values section;
    for (const cmdline::Setting& s : own.values.settings())
      if (!s.section.empty()) section.set(s);
    if (section.settings().empty()) continue;
    std::fprintf(out, "For %s:\n", e.c_str());
    cmdline::writeInForce(out, pc::launcherProgram(), section);
  }
}

// Runs an edition with its arguments; returns only when it cannot.
int start(const char* argv0, const std::string& edition, std::vector<std::string> args) {
  std::string tried;
  const std::string here = cmdline::programFolder(argv0, &tried);
  if (here.empty()) {
    std::fprintf(stderr, "fieldlogger: cannot find where this program is (looked at %s)\n",
                 tried.c_str());
    return 1;
  }
  // Installed, the editions have a folder of their own; in the build tree
  // they are beside this program.
  std::string path = here + LIBEXEC_FROM_BIN "/" + edition;
  if (::access(path.c_str(), X_OK) != 0 && ::access((here + edition).c_str(), X_OK) == 0)
    path = here + edition;
  args.insert(args.begin(), path);
  std::vector<char*> argvOut;
  for (std::string& a : args) argvOut.push_back(a.data());
  argvOut.push_back(nullptr);
  ::execv(path.c_str(), argvOut.data());
  std::fprintf(stderr, "fieldlogger: cannot start %s: %s\n", path.c_str(), std::strerror(errno));
  return 1;
}

int usageError(const std::string& what) {
  std::fprintf(stderr, "fieldlogger: %s\nTry 'fieldlogger --help' for more information.\n",
               what.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  cmdline::Values given;
  std::string error;
  if (!cmdline::parseArguments(pc::commandProgram(), argc, argv, &given, &error))
    return usageError(error + " (an edition comes first)");
  if (given.flag(pc::kVersion)) {
    std::printf("fieldlogger %s\n", cmdline::version);
    return 0;
  }
  if (given.flag(pc::kHelp) || given.flag(pc::kList)) {
    if (given.flag(pc::kHelp)) {
      usage(stdout);
    } else {
      for (const std::string& e : pc::editionNames()) std::printf("%s\n", e.c_str());
      std::printf("\n");
    }
    listInForce(stdout, given);
    const pc::Configuration c = pc::configure(given, "");
    if (!c.error.empty()) std::fprintf(stderr, "fieldlogger: %s\n", c.error.c_str());
    return std::fflush(stdout) == 0 && c.error.empty() ? 0 : 2;
  }
  // Every edition lists the same ports.
  if (given.has(pc::kListPorts)) {
    const std::string plain = given.text(pc::kListPorts);
    return start(argv[0], pc::editionNames().front(),
                 {plain.empty() ? "--list-ports" : "--list-ports=" + plain});
  }
  if (given.operands.empty()) {
    usage(stderr);
    return 2;
  }
  const std::string wanted = given.operands[0];
  std::string edition;
  for (const std::string& e : pc::editionNames())
    if (strcasecmp(e.c_str(), wanted.c_str()) == 0) edition = e;
  if (edition.empty()) {
    std::fprintf(stderr, "fieldlogger: no edition '%s' (fieldlogger --list names them)\n",
                 wanted.c_str());
    return 2;
  }
  std::vector<std::string> args;
  if (given.has(pc::kConfig)) args.push_back("--config=" + given.text(pc::kConfig));
  args.insert(args.end(), given.operands.begin() + 1, given.operands.end());
  return start(argv[0], edition, args);
}
