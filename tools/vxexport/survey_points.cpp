#include "survey_points.h"

#include <algorithm>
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
  if (values.size() < columns()) values.resize(columns());
  for (size_t c = 0; c < columns(); ++c) {
    float v;
    if (channelValue(r, cols_, static_cast<int>(c), &v) && std::isfinite(v)) {
      if (values[c].empty()) startColumn(c);
      values[c].push_back(v);
    } else if (!values[c].empty()) {
      values[c].push_back(NAN);
    }
  }
  lines.back().end = x.size();
}

void SurveyPoints::add(double px, double py, size_t c, float v) {
  x.push_back(px);
  y.push_back(py);
  if (values.size() < columns()) values.resize(columns());
  for (size_t k = 0; k < columns(); ++k)
    if (k == c || !values[k].empty()) {
      if (values[k].empty()) startColumn(k);
      values[k].push_back(k == c ? v : NAN);
    }
}

void SurveyPoints::startColumn(size_t c) {
  values[c].reserve(std::max(reserved_, x.size()));
  values[c].assign(x.size() - 1, NAN);
}
