// The UTM zone of a survey: the zone of the centre of the box around the
// fixes of all its files (across the antimeridian where that box is the
// smaller), and how far each file's fixes reach outside that zone, so that
// a survey whose files lie in two zones is projected into the zone that
// suits it best, a file far outside it is named, and files too far apart
// for one zone are refused.
#pragma once
#include "records/record_reader.h"

// The box around a set of fixes.
struct FixExtent {
  bool any = false;
  double south = 0, north = 0;
  // Longitudes in -180..180 and the same in 0..360: the narrower of the
  // two boxes is the one that does not cut the survey at a meridian.
  double west = 0, east = 0, west360 = 0, east360 = 0;
  void add(double latitude, double longitude);
  void add(const FixExtent& other);
  // West and east edges with west <= east (east may pass 180).
  void span(double* westEdge, double* eastEdge) const;
  void centre(double* latitude, double* longitude) const;
};

// The fixes of a data file that place its rows (time-stamped GGA groups of
// the accepted qualities, as file_walk.h decides).
FixExtent fileFixes(RecordSource& source, unsigned fixQualities);

// The EPSG code of the UTM zone of the box's centre.
int surveyZone(const FixExtent& survey);

// Degrees of longitude by which the box reaches outside UTM zone epsg (its
// edges as drawn at each latitude the box covers); 0 inside it.
double degreesOutside(int epsg, const FixExtent& e);

// Fixes further outside the survey's zone than this are said to be; a
// survey reaching further than the limit is refused (scale errors there
// pass one part in two hundred).
constexpr double kOutsideZoneWarning = 1.0;
constexpr double kOutsideZoneLimit = 3.0;
