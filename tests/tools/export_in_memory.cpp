/*
 * Calls vxexport's own parsing and export functions inside the test process and collects their
 * output through memory streams. exportInMemory() captures the export itself, while
 * exportAsProgram() leaves it to the output the options name and keeps only the messages.
 */
#include "tools/export_in_memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "output_file.h"

Options exportOptions(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"vxexport"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  Options o;
  std::string error;
  EXPECT_EQ(parseOptions(static_cast<int>(argv.size()), argv.data(), o, &error), Parsed::Run)
      << error;
  return o;
}

InMemoryExport exportInMemory(const Options& o, const GdalOutput& gdal) {
  char *out = nullptr, *msg = nullptr;
  size_t outLen = 0, msgLen = 0;
  std::FILE* outF = open_memstream(&out, &outLen);
  std::FILE* msgF = open_memstream(&msg, &msgLen);
  InMemoryExport r;
  r.status = runExport(o, outF, msgF, false, &r.failed, gdal);
  // The buffer pointers and lengths are only final once the streams are closed; the buffers are
  // then ours to free.
  std::fclose(outF);
  std::fclose(msgF);
  r.out.assign(out, outLen);
  r.messages.assign(msg, msgLen);
  std::free(out);
  std::free(msg);
  return r;
}

InMemoryExport exportAsProgram(const std::vector<std::string>& args, size_t fileSizeLimit) {
  std::vector<const char*> argv = {"vxexport"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  Options o;
  std::string error;
  InMemoryExport r;
  if (parseOptions(static_cast<int>(argv.size()), argv.data(), o, &error) != Parsed::Run) {
    r.status = 2;
    r.messages = error;
    return r;
  }
  char* msg = nullptr;
  size_t msgLen = 0;
  std::FILE* messages = open_memstream(&msg, &msgLen);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // By default SIGXFSZ would end the whole test process; ignored, a write past the limit fails
  // with an error instead.
  void (*oldXfsz)(int) = std::signal(SIGXFSZ, SIG_IGN);
  if (fileSizeLimit > 0) {
    rlimit small = saved;
    // Only the soft limit is lowered, so the saved one can be restored after the run.
    small.rlim_cur = fileSizeLimit;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  r.status = exportToOutput(o, messages, false);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldXfsz);
  std::fclose(messages);
  r.messages.assign(msg, msgLen);
  std::free(msg);
  return r;
}

// Empty fields are kept: "a,,b" gives three fields and an empty line gives one.
std::vector<std::string> csvFields(const std::string& line, char separator) {
  std::vector<std::string> fields(1);
  for (char c : line)
    if (c == separator)
      fields.emplace_back();
    else
      fields.back().push_back(c);
  return fields;
}
