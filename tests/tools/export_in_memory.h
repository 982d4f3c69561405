// vxexport run in the test's own process, as its command line would run it:
// the arguments parsed as vxexport parses them, what the run writes to
// standard output and standard error kept in memory.
#pragma once
#include <string>
#include <vector>

#include "export_run.h"
#include "options.h"

struct InMemoryExport {
  int status = -1;
  bool failed = false;
  std::string out;       // standard output: the export itself
  std::string messages;  // standard error
};

// The options of `vxexport ARGS...`; the test fails where vxexport would
// not run.
Options exportOptions(const std::vector<std::string>& args);
// runExport on o, without progress.
InMemoryExport exportInMemory(const Options& o, const GdalOutput& gdal = {});
// vxexport ARGS... as its main() runs them: the options (a refusal is
// status 2 with its text as the messages), then the output's own rules
// (-o, standard output). fileSizeLimit, when given, is the run's
// RLIMIT_FSIZE, as `ulimit -f` sets it.
InMemoryExport exportAsProgram(const std::vector<std::string>& args, size_t fileSizeLimit = 0);
// The CSV fields of a line (no quoting: the exports' texts here have no commas).
std::vector<std::string> csvFields(const std::string& line, char separator = ',');
