// The background picture under the map: a GeoTIFF (an orthophoto) the user
// names, made into a PNG in the survey's coordinate system by
// vxlive-background, a helper linked with GDAL, so that vxlive itself, which
// runs beside the logger, needs no GDAL. A picture needs a projected system:
// in local coordinates there is nowhere to put it.
#pragma once
#include <string>

#include "position_feed.h"
#include "survey_log.h"

class Background {
 public:
  // file: the GeoTIFF (empty: none); argv0: this program, beside which the
  // helper is looked for.
  Background(std::string file, std::string argv0)
      : file_(std::move(file)), argv0_(std::move(argv0)) {}
  // Whether the file can be opened for reading; false with the reason.
  bool readable(std::string* error) const;
  // The picture for this system, and the box it covers in metres ("WEST,
  // SOUTH,EAST,NORTH"); false with the reason. Made once for each system.
  bool place(const LiveSystem& system, std::string* box, std::string* why);
  const std::string& png() const { return png_; }

 private:
  std::string helper(std::string* why) const;
  std::string file_, argv0_;
  int epsg_ = 0;  // the system of png_
  std::string png_;
  std::string box_;
};
