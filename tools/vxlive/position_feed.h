// vxexport's walk of a data file and its positions, for a file that grows:
// the one place where vxlive uses vxexport's code (the file walk, the
// positions between fixes, the coordinate systems), so that the page and an
// export of the same files agree to the millimetre.
//
// vxexport's walk runs a file from its start to its end, and its positions
// hold a row until a later fix (or the lack of one) settles it. On a growing
// file the walk goes on as the file grows (the source waits where the
// records end, see growing_file.h), and at each pause settle() tells the
// rows still waiting as vxexport would place them if the file ended there:
// such a row is told again, placed anew, when the next fix settles it.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "crs.h"
#include "export_row.h"
#include "file_walk.h"
#include "positions.h"
#include "survey_log.h"

// The coordinate system of the map, settled as vxexport's map settles it:
// the survey's UTM zone from the first fix of the first file with one (in
// the order of the files), or local metres from line and station when no
// file has a fix; an asked system as asked.
struct LiveSystem {
  CrsChoice::Kind kind = CrsChoice::Kind::Local;  // Utm, Epsg or Local
  int epsg = 0;                                   // 0 for Local, or Utm before a fix
  bool untilFix = false;                          // the first fix of the survey settles it anew
  std::string name;                               // as vxexport's map names it
};

// The system for files in survey order; false with the reason when an asked
// EPSG system cannot be had.
bool chooseLiveSystem(const CrsChoice& asked, const std::vector<RecordSource*>& files,
                      LiveSystem* system, std::string* error);

struct Spot {
  bool has = false;
  double x = 0, y = 0;
  Placing placing = Placing::None;
};

class PositionFeed {
 public:
  class Sink {
   public:
    virtual ~Sink() = default;
    // A row of the file told for the first time (readings, comments and
    // stations set by hand, in file order); returns the number the sink
    // gave it, by which it is told again.
    virtual int32_t row(const Row& r, const Spot& s) = 0;
    // A row told before, placed anew.
    virtual void moved(const Row& r, int32_t number, const Spot& s) = 0;
    // Each usable fix of the file, where it lies.
    virtual void fix(const Fix& f, const Spot& s) = 0;
    // A damaged record, with what is wrong ("record 7 (byte 132): ..."), or
    // a line that local coordinates cannot place.
    virtual void note(const std::string& what) = 0;
  };

  PositionFeed(const LiveSystem& system, double maxGapSeconds, Sink& sink);
  ~PositionFeed();
  PositionFeed(const PositionFeed&) = delete;
  PositionFeed& operator=(const PositionFeed&) = delete;

  // Walks the file to the end of its source; false with the reason when it
  // is not a data file of a known model.
  bool walk(RecordSource& source, const char* name, std::string* error);
  // At a pause in the file, from the walk's own thread (the source's idle
  // call): rows waiting for a later fix are told as they stand.
  void settle();
  // Where the newest fix of the whole records in `gps` lies (a GPS group
  // the walk has not been handed yet).
  bool heldPosition(const std::string& gps, Spot* s) const;

 private:
  class Walk;
  class Out;
  Spot place(const Row& r, bool waiting);
  bool project(double latitude, double longitude, Spot* s) const;

  const LiveSystem& system_;
  LoggerTime maxGap_;
  Sink& sink_;
  std::unique_ptr<Projection> proj_;
  std::unique_ptr<Out> out_;
  std::unique_ptr<Positioner> positions_;
  bool settling_ = false;
  // Rows told as waiting and not yet settled, in file order.
  struct Told {
    long record;
    int32_t number;
    Spot spot;
  };
  std::deque<Told> told_;
  size_t settleAt_ = 0;
  // The line of local coordinates.
  int lineNumber_ = -1;
  bool lineOk_ = false;
  double line_ = 0.0;
};
