#include "station_unit.h"

#include <cmath>

StationUnit stationUnit(int instrumentMode, int unitType, double stationInc) {
  // The increment is stored to three decimals; one, or minus one for
  // stations that count down, is the setup's own.
  const bool setByOperator = std::fabs(std::fabs(stationInc) - 1.0) > 5e-4;
  if (instrumentMode != 1 && !setByOperator) return StationUnit::Count;
  return unitType == 1 ? StationUnit::Feet : StationUnit::Metres;
}

std::string stationAxisLabel(StationUnit u) {
  return u == StationUnit::Count ? "station" : std::string("station (") + stationUnitName(u) + ")";
}

const char* stationUnitName(StationUnit u) {
  switch (u) {
    case StationUnit::Metres:
      return "m";
    case StationUnit::Feet:
      return "ft";
    case StationUnit::Count:
      break;
  }
  return "stations";
}
