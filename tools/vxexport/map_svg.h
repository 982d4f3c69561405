// A plan-view picture of the survey in its system's unit (metres, or feet
// in a system in feet), as one SVG: every reading a dot coloured by one
// channel on a perceptual colour scale (with a colour bar of its range),
// the track of each line, line labels, comments as labelled marks, axes
// with their coordinates (local ones saying whether the stations are metres
// or counted readings), a scale bar and a north arrow, each part where
// map_layout.h puts it.
#pragma once
#include <string>

#include "columns.h"
#include "output.h"
#include "survey_points.h"

struct MapRequest {
  std::string channel;     // a column name; empty: the first with values
  std::string system;      // the coordinate system, for the caption
  std::string unit = "m";  // of its easting and northing
  bool local = false;      // local coordinates: the arrow points along +y
};

struct MapLayout;

// False with the reason: an unknown channel, or nothing to draw. *drawn,
// when given, gets the layout drawn.
bool drawMap(const SurveyPoints& points, const ChannelColumns& cols, const MapRequest& req,
             Output& out, std::string* error, MapLayout* drawn = nullptr);

// The colour of f (0..1) on the perceptual scale, "#rrggbb".
std::string scaleColour(double f);
