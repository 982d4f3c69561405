// ColumnTable::encode: a row's values handed to an encoder one column after
// the other, for values() (column_encode.cpp) and for the formats that write
// each value as it comes (the encoder's calls are resolved when it is
// compiled: no table of values, no test of each value's kind).
#pragma once
#include "column_table.h"

inline std::string_view rowKindName(RowKind k) {
  switch (k) {
    case RowKind::Reading:
      return "reading";
    case RowKind::Comment:
      return "comment";
    case RowKind::Station:
      return "station";
  }
  return "";
}

inline std::string_view positionName(Position::How h) {
  switch (h) {
    case Position::How::Interpolated:
      return "interpolated";
    case Position::How::Nearest:
      return "nearest";
    case Position::How::Extrapolated:
      return "extrapolated";
    case Position::How::None:
      break;
  }
  return "";
}

template <class Encoder>
void ColumnTable::encode(const Row& r, Encoder& to) const {
  // A copy whose address the encoder's callees never see: the compiler
  // keeps its state in registers.
  Encoder e = to;
  e.text(fileText_, filePlain_);
  e.text(rowKindName(r.kind), true);
  e.flag(r.deleted);
  if (r.lineNumber > 0) {
    e.integer(r.lineNumber);
    e.text(lineText_, linePlain_);
  } else {
    e.empty();
    e.empty();
  }
  if (r.direction != ' ')
    e.text(directionText_, directionPlain_);
  else
    e.empty();
  if (r.hasStation)
    e.template rounded<3>(r.station);
  else
    e.empty();
  if (r.place > 0)
    e.integer(r.place);
  else
    e.empty();
  if (r.hasDate)
    e.text(std::string_view(date_, dateLength_), true);
  else
    e.empty();
  if (r.hasTime)
    e.text(std::string_view(time_, timeLength_), true);
  else
    e.empty();

  for (size_t c = 0; c < channelHas_.size(); ++c) {
    if (channelHas_[c])
      e.significant(channelValue_[c]);
    else
      e.empty();
  }
  if (r.kind == RowKind::Reading) {
    e.text(std::string_view(&r.values.dip, 1), plainText({&r.values.dip, 1}));
    e.integer(r.values.gain);
    if (r.model && r.model->hasStatus)
      e.flag(r.values.mkr == 'M');
    else
      e.empty();
  } else {
    e.empty();
    e.empty();
    e.empty();
  }
  if (r.kind == RowKind::Comment)
    e.text(commentText_, commentPlain_);
  else
    e.empty();

  const Position& p = r.position;
  const bool placed = p.how != Position::How::None;
  if (placed) {
    e.template fixed<8>(p.latitude);
    e.template fixed<8>(p.longitude);
  } else {
    e.empty();
    e.empty();
  }
  if (planar_ && r.planar.has) {
    e.template rounded<3>(r.planar.x);
    e.template rounded<3>(r.planar.y);
  } else if (planar_) {
    e.empty();
    e.empty();
  }
  if (placed) {
    if (p.hasAltitude)
      e.template fixed<2>(p.altitude);
    else
      e.empty();
    e.integer(p.quality);
    if (p.satellites >= 0)
      e.integer(p.satellites);
    else
      e.empty();
    if (p.hdop >= 0)
      e.template rounded<2>(p.hdop);
    else
      e.empty();
    e.text(positionName(p.how), true);
  } else {
    for (int c = 0; c < 5; ++c) e.empty();
  }
  to = e;
}
