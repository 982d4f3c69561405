// Coordinate systems of an export: WGS 84 degrees as the receiver gave them,
// a projected system through PROJ (the survey's UTM zone, any EPSG system
// PROJ knows), or local metres from line and station for surveys walked
// without GPS.
#pragma once
#include <string>

struct CrsChoice {
  enum class Kind { Wgs84, Utm, Epsg, Local };
  Kind kind = Kind::Wgs84;
  int epsg = 0;        // with Epsg
  bool given = false;  // asked for with --crs
  bool planar() const { return kind != Kind::Wgs84; }
};

// "wgs84", "utm", "EPSG:N" (any case), "local".
bool parseCrs(const std::string& text, CrsChoice* c, std::string* error);

// The EPSG code of the WGS 84 UTM zone of a position, north or south, with
// the zones of southern Norway and Svalbard as they are drawn.
int utmEpsg(double latitude, double longitude);

// A transform from WGS 84 latitude and longitude to a projected system
// (made by openProjection, see gis.h).
class Projection {
 public:
  virtual ~Projection() = default;
  // Easting and northing in the system's unit; false where the transform
  // fails.
  virtual bool forward(double latitude, double longitude, double* easting,
                       double* northing) const = 0;
  virtual int epsg() const = 0;
  virtual const std::string& name() const = 0;  // "WGS 84 / UTM zone 32N"
  virtual const std::string& unit() const = 0;  // of easting and northing: "m", "ft", "US ft"
};

// Local coordinates: a line walked north or south lies at x = its name read
// as a number, its stations along y; a line walked east or west lies at
// y = its name, its stations along x. False for another direction.
bool localXY(char direction, double line, double station, double* x, double* y);
// A line name read as a number (blanks around it allowed).
bool lineValue(const char* name, size_t size, double* v);
