// vxupload's command line, by its table of options (which also makes its
// --help, manual page and bash completion).
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "cmdline/option_table.h"

struct UploadOptions {
  bool all = false, force = false, quiet = false;
  std::string dir = ".";
  int maxSpeed = 115200;
  int waitSeconds = 120;
  std::string device;
  std::vector<std::string> wanted;
};

enum class UploadParsed { Run, Help, Version, Bad };

const cmdline::Program& uploadProgram();

// Reads argv[1..]; for Bad, *error says what is wrong.
UploadParsed parseUploadOptions(int argc, const char* const* argv, UploadOptions* o,
                                std::string* error);
void writeUploadUsage(std::FILE* out);
