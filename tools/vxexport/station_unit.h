// What a survey line's station numbers measure. The logger counts stations
// by readings: in Auto mode every reading advances the station by the
// increment, so with the increment of one that a setup starts with, a
// station is a reading, not a metre. They are distances where the setup
// says so: in Wheel mode (a station is a wheel increment) or with an
// increment the operator set.
#pragma once
#include <cstdint>
#include <string>

enum class StationUnit : uint8_t { Count, Metres, Feet };

// From the identification record's logging mode (0 Auto, 1 Wheel, 2
// Manual) and unit (0 metres, 1 feet) and the line's station increment.
StationUnit stationUnit(int instrumentMode, int unitType, double stationInc);

// "station", "station (m)", "station (ft)": an axis along the stations.
std::string stationAxisLabel(StationUnit u);
// "m", "ft" or "stations": what a length along the stations is given in.
const char* stationUnitName(StationUnit u);
