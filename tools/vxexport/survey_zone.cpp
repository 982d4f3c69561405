#include "survey_zone.h"

#include <algorithm>
#include <cmath>

#include "crs.h"
#include "file_walk.h"

void FixExtent::add(double lat, double lon) {
  const double lon360 = lon < 0 ? lon + 360.0 : lon;
  if (!any) {
    any = true;
    south = north = lat;
    west = east = lon;
    west360 = east360 = lon360;
    return;
  }
  south = std::min(south, lat);
  north = std::max(north, lat);
  west = std::min(west, lon);
  east = std::max(east, lon);
  west360 = std::min(west360, lon360);
  east360 = std::max(east360, lon360);
}

void FixExtent::add(const FixExtent& o) {
  if (!o.any) return;
  if (!any) {
    *this = o;
    return;
  }
  south = std::min(south, o.south);
  north = std::max(north, o.north);
  west = std::min(west, o.west);
  east = std::max(east, o.east);
  west360 = std::min(west360, o.west360);
  east360 = std::max(east360, o.east360);
}

void FixExtent::span(double* w, double* e) const {
  if (east360 - west360 < east - west) {
    *w = west360 > 180.0 ? west360 - 360.0 : west360;
    *e = *w + (east360 - west360);
  } else {
    *w = west;
    *e = east;
  }
}

void FixExtent::centre(double* lat, double* lon) const {
  double w, e;
  span(&w, &e);
  *lat = (south + north) / 2;
  *lon = (w + e) / 2;
  if (*lon >= 180.0) *lon -= 360.0;
}

FixExtent fileFixes(RecordSource& source, unsigned fixQualities) {
  FixExtent e;
  RecordReader reader(source);
  Item item;
  GgaFix gga;
  while (reader.next(item))
    if (item.kind == ItemKind::Gps && gpsGroupUse(item.gps, fixQualities, &gga) == GroupUse::Fix)
      e.add(gga.latitude, gga.longitude);
  return e;
}

int surveyZone(const FixExtent& survey) {
  double lat, lon;
  survey.centre(&lat, &lon);
  return utmEpsg(lat, lon);
}

namespace {

// The edges of a zone at a latitude, in degrees east of its central
// meridian: 3 either side, but for the wide zones of southern Norway and
// Svalbard (and the narrow ones beside them).
void zoneEdges(int zone, double lat, double* west, double* east) {
  *west = -3.0;
  *east = 3.0;
  const double cm = -183.0 + 6.0 * zone;
  auto edges = [&](double w, double e) {
    *west = w - cm;
    *east = e - cm;
  };
  if (lat >= 56.0 && lat < 64.0) {
    if (zone == 31) edges(0.0, 3.0);
    if (zone == 32) edges(3.0, 12.0);
  }
  if (lat >= 72.0 && lat < 84.0) {
    if (zone == 31) edges(0.0, 9.0);
    if (zone == 33) edges(9.0, 21.0);
    if (zone == 35) edges(21.0, 33.0);
    if (zone == 37) edges(33.0, 42.0);
  }
}

}  // namespace

double degreesOutside(int epsg, const FixExtent& e) {
  if (!e.any) return 0.0;
  const int zone = epsg % 100;
  const double cm = -183.0 + 6.0 * zone;
  double w, east;
  e.span(&w, &east);
  // The box's edges east of the central meridian, the short way round.
  double rw = std::fmod(w - cm + 540.0, 360.0) - 180.0;
  const double re = rw + (east - w);
  // The latitudes where the zone's edges change, and the box's own.
  double worst = 0.0;
  for (double lat : {e.south, e.north, 56.0, 63.99, 72.0, 83.99}) {
    if (lat < e.south || lat > e.north) continue;
    double zw, ze;
    zoneEdges(zone, lat, &zw, &ze);
    worst = std::max({worst, zw - rw, re - ze});
  }
  return worst;
}
