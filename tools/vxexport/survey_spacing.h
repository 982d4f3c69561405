// How far apart a survey's lines and readings lie, measured from the
// positions: what a grid's default search radius comes from, so that a
// grid fills the room between lines and stops near the survey's edge.
#pragma once
#include <string>

#include "survey_points.h"

struct SurveySpacing {
  double lines = 0.0;     // between neighbouring lines; 0: fewer than two lines
  double readings = 0.0;  // between neighbouring readings of a line; 0: unknown
};

// The medians over the survey: of the distance from points along each line
// (a quarter, half and three quarters along it) to the nearest other line,
// and of the steps between a line's readings. A few hundred lines are
// sampled, so that this costs little beside the grid.
SurveySpacing surveySpacing(const SurveyPoints& points);

// The search radius a grid of cells of `cell` gets by default: three
// quarters of the line spacing (the middle between two lines then reaches
// readings of both), at least twice the step between readings and one
// cell; three cells where the survey has one line.
double defaultRadius(const SurveySpacing& s, double cell);
// What the default radius is and where it comes from, for a message:
// "3.75 m, from the line spacing of 5 m (--radius to choose)".
std::string radiusText(double radius, const SurveySpacing& s, double cell,
                       const std::string& unit = "m");
