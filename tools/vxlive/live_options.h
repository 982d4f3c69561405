// The command line of vxlive, by its table of options (which also makes its
// --help, manual page and bash completion).
#pragma once
#include <string>
#include <vector>

#include "cmdline/option_table.h"
#include "crs.h"
#include "export_row.h"

struct LiveOptions {
  std::string dir = ".";                   // the folder of the data files
  std::vector<std::string> files;          // the files to follow; empty: today's in dir
  std::string host = "127.0.0.1";          // the address to listen on
  int port = 8080;                         // 0: a free port the system picks
  std::string background;                  // a GeoTIFF under the map; empty: none
  double maxGap = 5.0;                     // seconds, as vxexport's --max-gap
  unsigned fixQualities = kMeasuredFixes;  // as vxexport's --fix-quality
  CrsChoice crs;                           // as vxexport's map: utm by default, local without a fix
};

enum class LiveParsed { Run, Help, Version, Bad };

const cmdline::Program& liveProgram();

// Reads argv[1..]; for Bad, *error says what is wrong.
LiveParsed parseLiveOptions(int argc, char* const* argv, LiveOptions& o, std::string* error);
std::string liveUsageText();
const char* liveVersionText();

// "ADDR:PORT", "[V6ADDR]:PORT" or ":PORT" (loopback); false with the reason.
bool parseListen(const std::string& text, std::string* host, int* port, std::string* error);
