// vxexport's records-to-positioned-rows, for a file that grows: the one
// place where vxlive uses vxexport's code (the record walk, the positions
// between fixes, the survey's UTM zone, the coordinate systems), so that
// the page and an export of the same files agree to the millimetre.
//
// The file's records go in as they reach it (see growing_file.h); a row
// comes out once no record still to come can change its place, about a
// second behind the newest record with a fix every second, longer in a GPS
// outage or a pause. So that the page shows every reading at once, each
// read ends by telling the rows still waiting where vxexport would place
// them if the file ended there (Placing::Waiting); such a row is told
// again, placed anew, when its place is settled.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "crs.h"
#include "export_row.h"
#include "positioned_records.h"
#include "survey_log.h"
#include "survey_zone.h"

// The coordinate system of the map, settled as vxexport's map settles it:
// the UTM zone of the survey's centre (the box around the fixes of all its
// files), or local metres from line and station when no file has a fix; an
// asked system as asked.
struct LiveSystem {
  CrsChoice::Kind kind = CrsChoice::Kind::Local;  // Utm, Epsg or Local
  int epsg = 0;                                   // 0 for Local, or Utm before a fix
  // The survey's fixes choose it: when the survey grows so that they
  // choose another (its first fix, its centre in another zone), the map is
  // drawn anew in that one.
  bool fromFixes = false;
  std::string name;        // as vxexport's map names it
  std::string unit = "m";  // of its coordinates, as vxexport's map says it ("ft", "US ft")
};

// How rows are placed: vxexport's --max-gap and --fix-quality.
struct FeedRules {
  double maxGap = 5.0;                     // seconds
  unsigned fixQualities = kMeasuredFixes;  // the GGA qualities that are fixes
};

// The fixes of a file's records that place its rows (up to the end of what
// the source hands out).
FixExtent fixesOf(RecordSource& source, const FeedRules& rules);

// The system for a survey whose fixes lie in `survey`; false with the
// reason when an asked EPSG system cannot be had.
bool chooseLiveSystem(const CrsChoice& asked, const FixExtent& survey, LiveSystem* system,
                      std::string* error);
// Whether a survey whose fixes now lie in `survey` is drawn in another
// system than `system` (the new one in *epsg, 0 for local metres).
bool systemMoved(const LiveSystem& system, const FixExtent& survey, int* epsg);

// What vxexport would say of a file's fixes in the survey's UTM zone: how
// far they reach outside it, or that the survey is too wide for one zone
// (it would refuse the export); empty when they lie in it.
std::string zoneNote(const LiveSystem& system, const FixExtent& file);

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

  // name: the file's, as its rows carry it.
  PositionFeed(const LiveSystem& system, const FeedRules& rules, std::string name, Sink& sink);
  PositionFeed(const PositionFeed&) = delete;
  PositionFeed& operator=(const PositionFeed&) = delete;

  // The records of source from where the last read ended to its end (it
  // must end where a record, a line's records or a GPS group ends); then
  // the rows still waiting, told as they stand. False with the reason when
  // the file is not a data file of a known model: nothing more is read.
  bool read(RecordSource& source, std::string* error);
  // Where the newest fix of the whole records in `gps` lies (a GPS group
  // not handed to read() yet).
  bool heldPosition(const std::string& gps, Spot* s) const;
  // The box around the fixes read so far.
  const FixExtent& fixes() const { return fixes_; }

 private:
  class Out : public RowSink {
   public:
    Out(PositionFeed& feed, bool waiting) : feed_(feed), waiting_(waiting) {}
    void row(const Row& r) override;

   private:
    PositionFeed& feed_;
    bool waiting_;  // the rows still waiting, as they stand
  };
  WalkOptions walkOptions();
  Spot place(const Row& r, bool waiting);
  bool project(double latitude, double longitude, Spot* s) const;

  const LiveSystem& system_;
  FeedRules rules_;
  std::string name_;
  Sink& sink_;
  std::unique_ptr<Projection> proj_;
  Out settled_{*this, false}, waiting_{*this, true};
  PositionedRecords records_;
  long pos_ = 0;  // where the next read begins
  bool started_ = false, refused_ = false;
  FixExtent fixes_;
  // Rows told as waiting and not yet settled, in file order; while the
  // rows waiting are told, `recheck_` walks them.
  struct Told {
    long record;
    int32_t number;
    Spot spot;
  };
  std::deque<Told> told_;
  size_t recheck_ = 0;
  // The line of local coordinates.
  int lineNumber_ = -1, notedLine_ = -1;
  bool lineOk_ = false;
  double line_ = 0.0;
};
