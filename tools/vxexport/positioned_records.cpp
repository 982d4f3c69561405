/*
 * Rows reach the caller's sink through a counter placed behind the Positioner, so the totals take
 * in a row only once its place is settled.
 */
#include "positioned_records.h"

PlacedRows::PlacedRows(const PositionRules& rules, RowSink& out)
    : count_(this, out), positions_(rules, count_) {}

void PlacedRows::Count::row(const Row& r) {
  ++placed->rows;
  if (r.position.how == Position::How::None) ++placed->unplaced;
  out.row(r);
}

PositionedRecords::PositionedRecords(const char* name, const PositionRules& rules,
                                     const WalkOptions& options, RowSink& out)
    : placed_(rules, out), walker_(name, options, placed_, counts_) {}
