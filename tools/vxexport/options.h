// The command line of vxexport.
#pragma once
#include <string>
#include <vector>

enum class Format { Csv, GeoJson, Svg };

struct Options {
  Format format = Format::Csv;
  std::string output;  // empty: standard output
  bool deleted = false;
  double maxGap = 5.0;  // seconds
  std::vector<std::string> files;
};

enum class Parsed { Run, Help, Version, Bad };

// Reads argv[1..]; for Bad, *error says what is wrong.
Parsed parseOptions(int argc, const char* const* argv, Options& o, std::string* error);
const char* usageText();
// "vxexport (fieldlogger) 1.26" and its line end.
const char* versionText();
