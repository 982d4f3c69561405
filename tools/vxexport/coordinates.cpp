/*
 * Adds planar coordinates to each row and passes it on. After a line name that is not a number,
 * badLine drops every later row.
 */
#include "coordinates.h"

#include <cstring>

#include "output.h"

void Coordinates::row(const Row& in) {
  if (badLine) return;
  Row r = in;
  ++rows;
  if (crs_.kind == CrsChoice::Kind::Local) {
    // The name is parsed once per line; the file is compared too, since line numbers restart in
    // each file.
    if (r.lineNumber > 0 && (r.file != lineFile_ || r.lineNumber != lineNumber_)) {
      lineFile_ = r.file;
      lineNumber_ = r.lineNumber;
      lineOk_ = lineValue(r.line, sizeof r.line, &line_);
      if (!lineOk_) {
        badLine = true;
        badLineText = "line '" + Output::utf8(std::string_view(r.line, strnlen(r.line, 8))) +
                      "' (line " + std::to_string(r.lineNumber) +
                      " of the file): its name is not a number, so --crs local cannot place it";
        return;
      }
    }
    r.planar.has = r.lineNumber > 0 && r.hasStation &&
                   localXY(r.direction, line_, r.station, &r.planar.x, &r.planar.y);
  } else if (r.position.how != Position::How::None) {
    r.planar.has =
        proj_->forward(r.position.latitude, r.position.longitude, &r.planar.x, &r.planar.y);
    if (!r.planar.has) ++failed;
  }
  // A failed transform counts here too, so callers subtract failed from without.
  if (!r.planar.has) ++without;
  out_.row(r);
}
