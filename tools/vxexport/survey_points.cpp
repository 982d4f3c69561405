#include "survey_points.h"

#include <cmath>

#include "output.h"
#include "xyz_writer.h"

void SurveyPoints::row(const Row& r) {
  if (r.deleted || !r.planar.has) return;
  if (r.kind == RowKind::Comment) {
    comments.push_back({r.planar.x, r.planar.y, Output::utf8(r.comment)});
    return;
  }
  if (r.kind != RowKind::Reading) return;
  if (r.file != file_ || r.lineNumber != line_) {
    file_ = r.file;
    line_ = r.lineNumber;
    lines.push_back({lineName(r), r.direction, x.size(), x.size()});
  }
  x.push_back(r.planar.x);
  y.push_back(r.planar.y);
  for (size_t c = 0; c < columns(); ++c) {
    float v;
    const bool has = channelValue(r, cols_, static_cast<int>(c), &v) && std::isfinite(v);
    values.push_back(has ? v : NAN);
  }
  lines.back().end = x.size();
}

bool SurveyPoints::hasValues(size_t c) const {
  for (size_t i = 0; i < size(); ++i)
    if (!std::isnan(value(i, c))) return true;
  return false;
}
