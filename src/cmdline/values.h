// The options in force, each with where it came from: the program's
// default, a configuration file and its line, or the command line.
#pragma once
#include <string>
#include <vector>

#include "cmdline/option_table.h"

namespace cmdline {

enum class Origin { Default, File, CommandLine };

struct Setting {
  int id = 0;
  std::string value;  // a flag's is "yes" or "no"
  Origin origin = Origin::CommandLine;
  std::string file;     // Origin::File
  int line = 0;         //
  std::string section;  // the file's section it was read in, or ""
};

class Values {
 public:
  // Replaces an earlier setting of the same option: the last one wins.
  void set(Setting s);
  // Every setting of `over` replaces ours; its operands, when it has any, too.
  void overlay(const Values& over);

  const Setting* find(int id) const;
  bool has(int id) const { return find(id) != nullptr; }
  std::string text(int id, const std::string& fallback = "") const;
  long integer(int id, long fallback = 0) const;
  double decimal(int id, double fallback = 0) const;
  bool flag(int id) const;

  const std::vector<Setting>& settings() const { return settings_; }
  std::vector<std::string> operands;

 private:
  std::vector<Setting> settings_;
};

// "default", "the command line", "FILE:LINE" (with " [SECTION]").
std::string describeOrigin(const Setting& s);

}  // namespace cmdline
