// Positions for the rows of a data file from its GPS fixes, on the logger's
// own clock, in one pass: rows and fixes in, in file order; the rows out, in
// the same order, each with its position where the rules give one. It does
// no input or output of its own, so that vxexport and a live map following
// a growing file place every reading on the same spot.
//
// The rules, within one survey line:
//   - The line is walked in stretches. A comment or a station set by hand
//     (both typed in Stand-by, where no GPS is stored) ends one, unless the
//     last fix before the pause and the first fix after it (no later than
//     maxGap after the walk went on) lie within stillMetres of each other:
//     the operator did not move. Records of one pause with no reading
//     between them are one pause. A position never comes from fixes of
//     another stretch, nor of another line.
//   - A reading between two fixes of its stretch at most maxGap apart is
//     interpolated between them in time.
//   - Otherwise (before the stretch's first fix, after its last one, in a
//     gap of more than maxGap) the nearer fix within `nearest` places it:
//     along the track there (that fix and the next one beyond it, when
//     they are at most maxGap apart), else at that fix.
//   - Otherwise it has no position.
//   - A comment or a station row where the operator did not move has the
//     place he stood at (between the fixes around the pause, however long
//     the pause); otherwise the nearer of those two fixes within `nearest`,
//     or none.
//
// The order of rows and GPS groups in the file does not change a position.
// The logger stamps a GPS sentence when it began to arrive and writes its
// group once it has ended, so readings taken meanwhile come before the
// group with later times. A row waits until no fix still to come could
// change its place: until the fixes around it are there, or until the file
// has gone on past the row's reach by `slack`, longer than any sentence
// takes to arrive. Memory stays bounded by the rows of one gap whatever the
// size of the file, and a growing file can be fed as it grows: rows come
// out once their place is settled, at most maxGap + nearest + slack behind
// the newest record (sooner where a fix follows them).
#pragma once
#include <vector>

#include "export_row.h"

struct PositionRules {
  LoggerTime maxGap = 500;   // --max-gap: the longest gap interpolated across
  LoggerTime nearest = 100;  // how far a single fix places a row
  // How much earlier than the records written before it a GPS group's
  // time stamp may be: the logger drops a sentence that takes more than
  // 30 BIOS ticks (1.65 s) to arrive.
  LoggerTime slack = 200;
  double stillMetres = 3.0;  // fixes around a pause this close: the operator stood still
};

// Metres between two positions (on a sphere of the Earth's mean radius;
// exact enough for the few metres it is asked about).
double groundDistance(const Position& a, const Position& b);

class Positioner {
 public:
  Positioner(const PositionRules& rules, RowSink& out);
  // A copy of other that hands its rows to out: finish() on it tells how
  // the rows waiting would be placed if the file ended here, and other
  // goes on as it was.
  Positioner(const Positioner& other, RowSink& out) : Positioner(other) { out_ = &out; }
  // A reading, comment or station row; its lineNumber says the line. A
  // comment or a station row (deleted or not) marks a pause.
  void row(const Row& r);
  // A pause marked in the file by a record that is not handed on as a row
  // (a deleted comment when deleted records are not exported).
  void pause(int lineNumber);
  // A fix, with the line it was stored in.
  void fix(const Fix& f);
  // A time seen in the file (a line start, a GPS group that is not a fix).
  // The file goes forward in time; where its clock steps back, rows and
  // fixes before the step are done.
  void clock(LoggerTime t);
  // The end of the file: rows still waiting are placed with what is known.
  void finish();
  size_t waiting() const { return queue_.size(); }

 private:
  struct Waiting {
    Row row;
    int stretch = 0;
    bool done = false;
    // A comment or station row: the fixes on either side of its pause.
    bool pauseRow = false, decided = false, still = false;
    bool hasBefore = false, hasAfter = false;
    Fix before, after;
  };
  // The rows waiting, oldest first, in a ring that grows to the most that
  // ever wait at once: no allocation for each row, and each row copied once,
  // into its slot (push() hands the slot over as it was).
  class Queue {
   public:
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    Waiting& operator[](size_t i) { return slots_[(head_ + i) & (slots_.size() - 1)]; }
    Waiting& front() { return slots_[head_]; }
    Waiting& push();
    void pop() {
      head_ = (head_ + 1) & (slots_.size() - 1);
      --count_;
    }

   private:
    std::vector<Waiting> slots_;  // a power of two of them
    size_t head_ = 0, count_ = 0;
  };
  struct StretchFix {
    Fix fix;
    int stretch;
  };
  // The fixes of a row's stretch around its time, as indexes into fixes_:
  // the stretch's [first, end), a the first at or after the time, b the
  // last at or before it (end where there is none).
  struct Around {
    size_t first = 0, end = 0, a = 0, b = 0;
  };

  void enterLine(int lineNumber);
  void stepBack(LoggerTime t);  // the clock went back: all before it is done
  void startPause();
  void decidePause(const Fix* firstAfter);
  void closeLine();
  // Places what can be placed, then hands on the rows at the front that are.
  void settle();
  bool open(int stretch) const;
  Around around(int stretch, LoggerTime t) const;
  bool settled(const Waiting& w, LoggerTime* until, Around* near) const;
  void place(Waiting& w, const Around& near) const;
  void placeReading(Row& r, const Around& near) const;
  LoggerTime lowestToCome() const;  // no fix still to come is stamped earlier
  void prune();

  PositionRules rules_;
  RowSink* out_;
  Queue queue_;
  // The fixes the rows waiting and to come may need, by stretch and time.
  std::vector<StretchFix> fixes_;
  int line_ = -1;
  int stretch_ = 0, stretches_ = 0;
  // A pause after the current stretch whose first fix after it has not come.
  bool pending_ = false;
  bool mergeable_ = false;  // the stretch before it has a fix: lastBefore_
  int pendingFrom_ = 0;
  Fix lastBefore_;
  bool rowAfterPause_ = false;  // a reading after the pause, at firstAfterPause_
  LoggerTime firstAfterPause_ = 0;

  LoggerTime now_ = 0;  // the latest record time seen
  bool clockSet_ = false;
  LoggerTime lastFixAt_ = 0;
  bool anyFix_ = false;       // in this line
  LoggerTime lastRowAt_ = 0;  // of the latest row with a time
  // The oldest row waiting settles once lowestToCome() passes until_,
  // unless recheck_ (a fix, a pause, a line, a first row) says to look
  // again sooner.
  bool recheck_ = false;
  LoggerTime until_ = 0;
};
