// The positioned readings of a survey in metres, kept whole for the writers
// that need all of them at once (the grid, the plan-view map): x and y, a
// value a channel column, the survey lines they lie on and the comments.
// Deleted readings are left out.
//
// A survey of a million readings is held in a few bytes a reading: the
// positions in blocks of kBlock points, each block its south-west corner
// and a step in double precision and every point two 32-bit counts of
// steps from its corner (2^32 - 1 steps across the block: the points of a
// block that spans a kilometre stay within 0.12 um of where they were, far
// below what a reading's position means); the values as 32-bit floats.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "columns.h"
#include "export_row.h"

class SurveyPoints : public RowSink {
 public:
  explicit SurveyPoints(const ChannelColumns& cols) : cols_(cols) {}
  void row(const Row& r) override;

  size_t size() const { return size_; }
  // The position of point i in metres.
  double x(size_t i) const { return position(i).first; }
  double y(size_t i) const { return position(i).second; }
  std::pair<double, double> position(size_t i) const {
    const size_t b = i / kBlock, k = i % kBlock;
    if (b == blocks_.size()) return {pendingX_[k], pendingY_[k]};
    const Block& o = blocks_[b];
    return {o.x0 + o.stepX * steps_[2 * i], o.y0 + o.stepY * steps_[2 * i + 1]};
  }
  struct Bounds {
    double west, east, south, north;
  };
  // The smallest box around every point (size() > 0).
  Bounds bounds() const;
  size_t columns() const { return cols_.names().size(); }
  // The value of column c at point i; NaN where the reading has none.
  float value(size_t i, size_t c) const {
    return c < values.size() && !values[c].empty() ? values[c][i] : NAN;
  }
  bool hasValues(size_t c) const { return c < values.size() && !values[c].empty(); }
  // Room for n points made ahead (pages untouched cost no memory), so that
  // the arrays are never copied while they grow.
  void reserve(size_t n) {
    steps_.reserve(2 * n);
    reserved_ = n;
  }
  // Point i with value v in column c.
  void add(double px, double py, size_t c, float v);

  struct Line {
    std::string name;
    char direction = ' ';
    size_t first = 0, end = 0;  // its points
    StationUnit stationUnit = StationUnit::Count;
  };
  struct Note {
    double x = 0, y = 0;
    std::string text;
  };
  // By column, a value a point; empty for a column no point has a value in.
  std::vector<std::vector<float>> values;
  std::vector<Line> lines;
  std::vector<Note> comments;

 private:
  static constexpr size_t kBlock = 256;
  struct Block {
    double x0, y0, stepX, stepY;
  };
  void addPosition(double px, double py);
  void pack();
  void startColumn(size_t c);
  std::vector<Block> blocks_;
  std::vector<uint32_t> steps_;                 // x and y of each point of the packed blocks
  double pendingX_[kBlock], pendingY_[kBlock];  // the block being filled
  size_t size_ = 0;
  const ChannelColumns& cols_;
  size_t reserved_ = 0;
  const void* file_ = nullptr;
  int line_ = -1;
};
