// A table with one row for each entry of an axis (each meter model, each
// field computer), written as (id, row) pairs. It is built at compile time and
// does not compile unless every id has exactly one row, so that a model or a
// field computer added to its axis makes the compiler name each table that
// still lacks its row.
#pragma once
#include <array>
#include <cstddef>

namespace id_table_detail {
// Called only where a table is wrong: calls that stop the table from being a
// constant, so that the compiler names the table and, by these names, why.
void thisTableHasTwoRowsForOneIdOrOneOutOfRange();
void thisTableLacksARowForAnId();
}  // namespace id_table_detail

template <typename Id, int Count, typename Row>
class IdTable {
 public:
  struct Entry {
    Id id;
    Row row;
  };

  template <size_t N>
  consteval IdTable(const Entry (&entries)[N]) {
    bool seen[Count] = {};
    for (const Entry& e : entries) {
      const int k = static_cast<int>(e.id);
      if (k < 0 || k >= Count || seen[k])
        id_table_detail::thisTableHasTwoRowsForOneIdOrOneOutOfRange();
      seen[k] = true;
      rows_[static_cast<size_t>(k)] = e.row;
    }
    // Checked row by row, not by the table's size, so that the compiler names
    // every table that lacks a row, not only the first of each size.
    for (int k = 0; k < Count; ++k)
      if (!seen[k]) id_table_detail::thisTableLacksARowForAnId();
  }

  constexpr const Row& operator[](Id id) const { return rows_[static_cast<size_t>(id)]; }

 private:
  std::array<Row, static_cast<size_t>(Count)> rows_{};
};
