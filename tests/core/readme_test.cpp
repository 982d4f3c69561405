// The README's tables against what the build holds: its editions against
// the list of editions in CMakeLists.txt, its reading strings against the
// models' layouts and range tables. A failure shows the table as it should
// be.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/field_computer.h"
#include "core/model.h"
#include "core/reading_decode.h"
#include "core/reading_strings.h"
#include "edition_list.h"

namespace {

using Cells = std::vector<std::string>;

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::vector<std::string> split(const std::string& s, const std::string& by) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at; (at = s.find(by, from)) != std::string::npos; from = at + by.size())
    parts.push_back(trimmed(s.substr(from, at - from)));
  parts.push_back(trimmed(s.substr(from)));
  return parts;
}

// The rows of the first table under a heading, without its header and rule.
std::vector<Cells> tableUnder(const std::string& heading) {
  std::ifstream in(README_FILE);
  std::string line;
  while (std::getline(in, line) && line != heading) {
  }
  std::vector<Cells> rows;
  bool inTable = false;
  while (std::getline(in, line) && line.rfind("## ", 0) != 0) {
    if (line.rfind("|", 0) != 0) {
      if (inTable) break;
      continue;
    }
    inTable = true;
    Cells cells = split(line.substr(1, line.size() - 2), " | ");
    if (cells[0].rfind("---", 0) != 0) rows.push_back(cells);
  }
  if (!rows.empty()) rows.erase(rows.begin());  // the header
  return rows;
}

std::string row(const Cells& cells) {
  std::string s = "|";
  for (const std::string& c : cells) s += " " + c + " |";
  return s;
}

// The first word of a field computer's name ("Allegro").
std::string shortName(ComputerId id) {
  const std::string name = computerById(id).name;
  return name.substr(0, name.find(' '));
}

TEST(Readme, EditionsAreTheListOfTheBuild) {
  // The table as the list gives it: a row for each model, its editions in
  // the list's order.
  std::vector<ModelId> models;
  std::map<int, Cells> expected;
  for (const ListedEdition& e : kListedEditions) {
    Cells& r = expected[static_cast<int>(e.model)];
    if (r.empty()) {
      models.push_back(e.model);
      r = {e.name, modelById(e.model).name, shortName(e.computer)};
    } else {
      r[0] += std::string(", ") + e.name;
      r[2] += ", " + shortName(e.computer);
    }
  }
  std::string table;
  for (ModelId id : models) table += row(expected[static_cast<int>(id)]) + "\n";

  std::map<std::string, const ListedEdition*> listed;
  for (const ListedEdition& e : kListedEditions) listed[e.name] = &e;
  size_t seen = 0;
  for (const Cells& cells : tableUnder("## Editions")) {
    ASSERT_EQ(cells.size(), 3u) << row(cells);
    const std::vector<std::string> names = split(cells[0], ", ");
    const std::vector<std::string> computers = split(cells[2], ", ");
    ASSERT_EQ(names.size(), computers.size()) << row(cells);
    const std::string meter = cells[1].substr(0, cells[1].find(" ("));
    for (size_t i = 0; i < names.size(); ++i) {
      const auto it = listed.find(names[i]);
      if (it == listed.end()) {
        ADD_FAILURE() << "the README names " << names[i] << ", which the list of editions in "
                      << "CMakeLists.txt does not; the README's table would be:\n"
                      << table;
        continue;
      }
      ++seen;
      EXPECT_EQ(meter, modelById(it->second->model).name) << names[i] << "\n" << table;
      EXPECT_EQ(computers[i], shortName(it->second->computer)) << names[i] << "\n" << table;
    }
  }
  EXPECT_EQ(seen, std::size(kListedEditions))
      << "the README's table of editions lacks some of the list's; it would be:\n"
      << table;
}

std::string number(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

// A model's range table as the README gives it: the codes of each meaning
// ("0, 6: 1000, -0.25, -0.0025"), in the order of their first code.
std::string rangesText(const MeterModel& m) {
  if (!layoutEntry(m.layout).status) return "none";
  const bool second = layoutEntry(m.layout).fields[1].width > 0;
  std::string text;
  bool listed[8] = {};
  for (int c = 0; c < 8; ++c) {
    if (listed[c]) continue;
    const RangeCode& r = m.rangeCodes[c];
    std::string codes;
    for (int d = c; d < 8; ++d) {
      const RangeCode& o = m.rangeCodes[d];
      if (!(o == r)) continue;
      listed[d] = true;
      codes += (codes.empty() ? "" : ", ") + std::to_string(d);
    }
    text += (text.empty() ? "" : "; ") + codes + ": " + std::to_string(r.gain) + ", " +
            number(r.first) + (second ? ", " + number(r.second) : "");
  }
  return text;
}

// The example string of the table, its C escapes ("\x14") read.
std::string example(const std::string& cell) {
  const size_t a = cell.find('`'), b = cell.find('`', a + 1);
  const std::string quoted = cell.substr(a + 1, b - a - 1);
  std::string s;
  for (size_t i = 0; i < quoted.size(); ++i) {
    if (quoted.compare(i, 2, "\\x") == 0) {
      s += static_cast<char>(std::stoi(quoted.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      s += quoted[i];
    }
  }
  return s;
}

TEST(Readme, ReadingStringsAreThoseOfTheModels) {
  // A row for each model whose strings differ from those before it in their
  // layout or their ranges.
  std::vector<const MeterModel*> distinct;
  for (int k = 0; k < kModelCount; ++k) {
    const MeterModel& m = allModels()[k];
    bool known = false;
    for (const MeterModel* d : distinct)
      known = known || (d->layout == m.layout && d->rangeCodes == m.rangeCodes);
    if (!known) distinct.push_back(&m);
  }
  std::string table;
  for (const MeterModel* m : distinct)
    table += "| " + std::string(m->name) + " | " + std::to_string(m->stringLength) + " | ... | " +
             rangesText(*m) + " | ... |\n";

  const std::vector<Cells> rows = tableUnder("## The meter's reading strings");
  std::map<std::string, const Cells*> byName;
  for (const Cells& cells : rows) {
    ASSERT_EQ(cells.size(), 6u) << row(cells);
    byName[cells[0]] = &cells;
  }
  EXPECT_EQ(rows.size(), distinct.size()) << "the README's rows would be:\n" << table;
  for (const MeterModel* m : distinct) {
    const auto it = byName.find(m->name);
    if (it == byName.end()) {
      ADD_FAILURE() << "the README has no row for the strings of the " << m->name
                    << "; the table would be:\n"
                    << table;
      continue;
    }
    const Cells& cells = *it->second;
    EXPECT_EQ(cells[1], std::to_string(m->stringLength)) << m->name << "\n" << table;
    EXPECT_EQ(cells[3], rangesText(*m)) << m->name << "\n" << table;
    const std::string s = example(cells[4]);
    EXPECT_TRUE(goodReadingString(s.c_str(), static_cast<int>(s.size()), *m))
        << m->name << ": the example " << cells[4] << " is no string of the model";
  }
}

}  // namespace
