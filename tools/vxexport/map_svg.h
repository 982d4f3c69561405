// A plan-view picture of the survey in metres, as one SVG: every reading a
// dot coloured by one channel on a perceptual colour scale (with a legend
// of its range), the track of each line, line labels, comments as labelled
// marks, a scale bar and a north arrow.
#pragma once
#include <string>

#include "columns.h"
#include "output.h"
#include "survey_points.h"

struct MapRequest {
  std::string channel;  // a column name; empty: the first with values
  std::string system;   // the coordinate system, for the caption
  bool local = false;   // local coordinates: the arrow points along +y
};

// False with the reason: an unknown channel, or nothing to draw.
bool drawMap(const SurveyPoints& points, const ChannelColumns& cols, const MapRequest& req,
             Output& out, std::string* error);

// The colour of f (0..1) on the perceptual scale, "#rrggbb".
std::string scaleColour(double f);
