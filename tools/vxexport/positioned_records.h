// A data file's records in, its rows out with their positions: the record
// walk (file_walk.h) into the positions (positions.h). vxexport walks whole
// files through it; a program that follows a growing file hands it each
// record as it comes. Both get the same rows in the same places.
#pragma once
#include <string>

#include "file_walk.h"
#include "positions.h"

// The walk's rows, fixes and times into a Positioner; the rows counted on
// their way out.
class PlacedRows : public WalkSink {
 public:
  PlacedRows(const PositionRules& rules, RowSink& out);
  void row(const Row& r) override { positions_.row(r); }
  void fix(const Fix& f) override { positions_.fix(f); }
  void clock(LoggerTime t) override { positions_.clock(t); }
  void pause(int lineNumber) override { positions_.pause(lineNumber); }
  // The end of the file: the rows still waiting go out.
  void finish() { positions_.finish(); }
  // The rows still waiting, to out, placed as finish() would place them;
  // nothing here changes (they come out again once settled).
  void provisional(RowSink& out) const { Positioner(positions_, out).finish(); }

  long rows = 0;      // handed on
  long unplaced = 0;  // of them, without a position

 private:
  struct Count : RowSink {
    Count(PlacedRows* p, RowSink& o) : placed(p), out(o) {}
    void row(const Row& r) override;
    PlacedRows* placed;
    RowSink& out;
  };
  Count count_;
  Positioner positions_;
};

// One file a record at a time: the first record with start(), each later
// one with record(), finish() at the end (or not, while the file grows:
// rows then come out as their places settle).
class PositionedRecords {
 public:
  // name: the rows' file (kept by the caller while rows come out).
  PositionedRecords(const char* name, const PositionRules& rules, const WalkOptions& options,
                    RowSink& out);
  // False (with the reason) when the file is not a data file of a model we know.
  bool start(const Item& first, std::string* error) { return walker_.start(first, error); }
  void record(const Item& it) { walker_.item(it); }
  void finish() { placed_.finish(); }
  // The rows that have not come out yet, placed as if the file ended here
  // (a growing file's newest rows, shown before their place is settled).
  void provisional(RowSink& out) const { placed_.provisional(out); }
  const FileCounts& counts() const { return counts_; }
  const PlacedRows& placed() const { return placed_; }

 private:
  FileCounts counts_;
  PlacedRows placed_;
  RecordWalker walker_;
};
