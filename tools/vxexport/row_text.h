// The fields of a row as text, shared by the CSV and GeoJSON writers.
#pragma once
#include <string>

#include "columns.h"
#include "export_row.h"
#include "output.h"

const char* kindName(RowKind k);
const char* positionName(Position::How h);
// "2026-03-05" and "09:41:30.07" into out (no quoting needed).
void putDate(Output& out, const Row& r);
void putTime(Output& out, const Row& r);
// The channel value of a row for column `col`, when it has one.
bool channelValue(const Row& r, const ChannelColumns& cols, int col, float* v);
