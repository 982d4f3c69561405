// The operator of the simulated survey: where the meter and the GPS antenna
// are on the ground at a moment of machine time. The simulated meter reads
// the ground there (its buried pipes lie at fixed places) and the simulated
// receiver reports it, so that what the one measures and where the other
// says it was agree, line after line.
//
// The ground is metres east and north of the survey's origin. Station s of
// a line lies s metres along the line's axis (east for lines walked east or
// west, north for lines walked north or south; the way it counts is set by
// the direction and the sign of the station increment, which Alternate
// reverses together), and the line's name, read as a number, is its offset
// to the side in metres (north of lines walked east or west, east of lines
// walked north or south). So a station is a metre, and a line walked back
// from the last station lies beside the last.
//
// While a data file is open the operator walks the survey as the logger
// counts it: standing where its next reading will be taken (the line's
// start station after a line start, a station set by hand, the next station
// once a reading is taken), walking there along the line in the time a
// step takes (a time increment in Auto mode, so that it arrives as the next
// reading is due; a station increment at 1 m/s in Wheel and Manual mode),
// or going there at once when it is not a step along the line (a new line's
// start, a station set by hand). A line is taken from the survey setup only once the logger has
// started it, never from a New Line menu still open. Without a data file
// (Monitoring, the menus) the operator strolls along the line at 1 m/s.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>

namespace sim {

struct GroundPoint {
  double east = 0.0, north = 0.0;  // metres from the survey's origin
  bool eastWest = true;            // walking a line east or west (else north or south)
  // The coordinate along the line's axis, across which the pipes lie.
  double along() const { return eastWest ? east : north; }
};

class SurveyWalk {
 public:
  static constexpr double kStrollPace = 1.0;  // metres a second
  static constexpr int64_t kHistoryMs = 600000;

  // The walk the simulated devices of this program share: made when first
  // asked for, gone with the last device that holds it.
  static std::shared_ptr<SurveyWalk> shared();

  SurveyWalk();
  // Where the operator is at ms, once the walk has followed the logger up
  // to the machine's time: the past as it was walked, the future as the
  // operator goes now.
  GroundPoint at(int64_t ms);
  // Follows the logger's state at machine time nowMs.
  void follow(int64_t nowMs);

 private:
  struct Plan {
    int64_t fromMs = 0;
    GroundPoint from;
    bool stroll = false;                 // on and on along the line's direction
    double toEast = 0, toNorth = 0;      // else towards here, then standing
    double stepEast = 0, stepNorth = 0;  // strolling: the way, a unit vector
    double pace = 0;                     // metres a second
  };
  struct Line {
    double offset = 0;  // the line's name as a number: metres to the side
    int direction = 3;  // 0 West, 1 South, 2 North, 3 East
    double sense = 1;   // +1 when stations grow east or north along the line
  };
  static GroundPoint where(const Plan& p, int64_t ms);
  GroundPoint ground(const Line& l, double station) const;
  GroundPoint positionAt(int64_t ms) const;
  Line lineOfSetup() const;
  void push(const Plan& p);

  std::deque<Plan> plans_;  // oldest first; the last is being walked
  Line line_;
  int64_t followedMs_ = -1;
};

}  // namespace sim
