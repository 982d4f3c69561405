// Coordinate systems of an export: WGS 84 degrees as the receiver gave them,
// a projected system through PROJ (the survey's UTM zone, any EPSG system
// PROJ knows), or local metres from line and station for surveys walked
// without GPS.
#pragma once
#include <string>

#include "datafile/record_reader.h"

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

// A transform from WGS 84 latitude and longitude to a projected system.
class Projection {
 public:
  Projection();
  ~Projection();
  Projection(const Projection&) = delete;
  Projection& operator=(const Projection&) = delete;

  // False, with the reason, for a code PROJ does not know or a system that
  // is not projected.
  bool open(int epsg, std::string* error);
  // Easting and northing in metres; false where PROJ cannot transform.
  bool forward(double latitude, double longitude, double* easting, double* northing) const;
  int epsg() const { return epsg_; }
  const std::string& name() const { return name_; }  // "WGS 84 / UTM zone 32N"

 private:
  void close();
  struct pj_ctx* ctx_ = nullptr;
  struct PJconsts* pj_ = nullptr;
  int epsg_ = 0;
  std::string name_;
};

// Local coordinates: a line walked north or south lies at x = its name read
// as a number, its stations along y; a line walked east or west lies at
// y = its name, its stations along x. False for another direction.
bool localXY(char direction, double line, double station, double* x, double* y);
// A line name read as a number (blanks around it allowed).
bool lineValue(const char* name, size_t size, double* v);

// The first usable GGA fix of a data file, in file order; false when it has
// none.
bool firstFix(RecordSource& source, double* latitude, double* longitude);
