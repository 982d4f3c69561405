#include "survey_points.h"

#include <cmath>

#include "output.h"
#include "row_text.h"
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
  float v[kMaxColumns];
  bool has[kMaxColumns];
  channelValues(r, cols_, v, has);
  for (size_t c = 0; c < columns(); ++c)
    values.push_back(has[c] && std::isfinite(v[c]) ? v[c] : NAN);
  lines.back().end = x.size();
}

bool SurveyPoints::hasValues(size_t c) const {
  for (size_t i = 0; i < size(); ++i)
    if (!std::isnan(value(i, c))) return true;
  return false;
}
