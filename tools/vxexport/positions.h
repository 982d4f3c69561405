// Positions for rows from the GPS fixes of a data file, on the logger's own
// clock: a row between two fixes no more than maxGap apart is placed by
// linear interpolation in time; otherwise at the nearest fix within one
// second; otherwise it has none. Rows wait only until the next fix, or until
// the file's clock has passed the time after which no later fix could place
// them, so memory stays bounded by the rows of one gap whatever the file's
// size. Rows leave in the order they came.
#pragma once
#include <vector>

#include "export_row.h"

class Positioner {
 public:
  Positioner(LoggerTime maxGap, RowSink& out) : maxGap_(maxGap), out_(out) {}
  void row(const Row& r);
  void fix(const Fix& f);
  // A time seen in the file (any record); the file goes forward in time,
  // and where its clock steps back, rows and fixes before the step are done.
  void clock(LoggerTime t);
  // The end of a file: rows still waiting are placed with what is known.
  void finish();
  size_t waiting() const { return queue_.size(); }

 private:
  struct Waiting {
    Row row;
    bool done = false;
  };
  // The rows waiting, oldest first, in a ring that grows to the most that
  // ever wait at once: no allocation for each row, and each row copied once,
  // into its slot.
  class Queue {
   public:
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    Waiting& operator[](size_t i) { return slots_[(head_ + i) & (slots_.size() - 1)]; }
    Waiting& front() { return slots_[head_]; }
    Waiting& push(const Row& r);
    void pop() {
      head_ = (head_ + 1) & (slots_.size() - 1);
      --count_;
    }

   private:
    std::vector<Waiting> slots_;  // a power of two of them
    size_t head_ = 0, count_ = 0;
  };
  void place(Row& r, const Fix* before, const Fix* after) const;
  void drain();

  LoggerTime maxGap_;
  RowSink& out_;
  Queue queue_;
  Fix last_, beforeLast_;  // the two latest fixes
  int fixes_ = 0;          // how many of those two are there
  LoggerTime now_ = 0;
  bool clockSet_ = false;
};
