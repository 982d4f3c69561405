#include "display/curve_plot.h"

#include <cstdlib>

#include "core/datafile_state.h"
#include "core/decoded_reading.h"
#include "core/logger_settings.h"
#include "core/logging_run.h"
#include "core/plot_state.h"
#include "datafile/data_file.h"
#include "display/graph_geometry.h"
#include "display/plot_scale.h"
#include "display/stored_reading.h"
#include "platform/machine/files.h"
#include "platform/machine/graphics.h"
#include "records/record_layout.h"
#include "records/record_reader.h"

namespace {

constexpr int kBandTop = 18;  // first row inside the band

int bandBottom() {
  return graphGeometry().botDisplay - 1;
}

// Grid pixels in the columns the scroll freed; line 1 continues solid
// whenever the range goes below zero.
void continueGrid(int x) {
  const bool solidFirst = cfg.rmin < 0;
  for (int i = 1; i <= plot.iyp[0]; ++i) {
    if (i == 1 && solidFirst) pc::putpixel(x - 1, plot.iyp[i], kPlotColour);
    pc::putpixel(x, plot.iyp[i], kPlotColour);
  }
}

// One channel's point at column x, joined to its previous point at
// fromX when that was drawn; a point outside the band breaks the curve.
void drawPoint(int16_t& visible, int16_t& last, float value, int x, int fromX) {
  const int y = valueRow(value);
  if (visible == 1) {
    if (insideBand(y))
      pc::line(fromX, last, x, y);
    else
      visible = 0;
  } else if (insideBand(y)) {
    pc::putpixel(x, y, kPlotColour);
    visible = 1;
  }
  last = static_cast<int16_t>(y);
}

void clearColumns(int from, int to) {
  pc::setcolor(pc::getbkcolor());
  for (int x = from; x <= to; ++x) pc::line(x, kBandTop, x, bandBottom());
  pc::setcolor(kPlotColour);
}

// Without a buffer to scroll through: the band is drawn anew from the file,
// which holds the reading being plotted already.
void redrawBand() {
  const int pen = graphGeometry().ixpen;
  clearColumns(0, pen);
  for (int i = 1; i <= plot.iyp[0]; ++i) {
    const int step = i == 1 && cfg.rmin < 0 ? 1 : 2;
    for (int x = 1; x <= pen; x += step) pc::putpixel(x, plot.iyp[i], kPlotColour);
  }
  redrawCurve();
}

void scroll() {
  const GraphGeometry& g = graphGeometry();
  if (!run.bandImage) {
    redrawBand();
    return;
  }
  pc::getimage(2, kBandTop, g.ixpen, bandBottom(), run.bandImage);
  pc::putimage(0, kBandTop, run.bandImage, pc::COPY_PUT);
  clearColumns(g.ixpen - 1, g.ixpen);
}

}  // namespace

void setImageAllocator(ImageAllocator alloc) {
  plot.allocateImage = alloc ? alloc : std::calloc;
}

void* allocateImage(size_t bytes) {
  return plot.allocateImage(1, bytes);
}

void allocatePlotBuffer() {
  if (run.bandImage) return;
  const GraphGeometry& g = graphGeometry();
  // Twice what the library asks for, as the field computer's program took.
  run.bandImage =
      allocateImage(2 * static_cast<size_t>(pc::imagesize(2, kBandTop, g.ixpen, bandBottom())));
}

void plotReading(const DecodedReading& reading) {
  const int x = graphGeometry().ixpen;
  if (run.globalVisible == 1 && run.ireading == 0) scroll();
  run.globalVisible = 1;
  pc::setcolor(kPlotColour);
  continueGrid(x);
  for (int i = 0; i < 6; ++i)
    if (reading.ncivh[i] != 0 && run.curve[i] == 1)
      drawPoint(plot.ivisible[i], plot.ilast[i], reading.civh[i], x, x - 2);
}

void redrawCurve() {
  // Read through a source of its own: what is held for the next paint first.
  if (!dat.fileptr || !flushRecords()) return;
  PcFileSource source(dat.fileptr);
  int16_t visible[6] = {}, last[6] = {};
  int x = graphGeometry().ixpen;
  pc::setcolor(kPlotColour);
  char rec[kRecordLength];
  for (long pos = pc::ftell(dat.fileptr) - kRecordLength; pos >= 0; pos -= kRecordLength) {
    if (!readRecord(source, pos, rec)) break;
    const RecordKind kind = recordKind(rec[0]);
    if (kind == RecordKind::LineTime) break;
    if (kind == RecordKind::Station) {
      x -= 2;
      if (x < 0) break;
      for (int i = 0; i < 4; ++i) visible[i] = 0;
      continue;
    }
    if (kind != RecordKind::Reading) continue;
    ReadingRecord reading;
    parseReading(rec, reading);
    const DecodedReading r = decodeStored(reading);
    for (int i = 0; i < 6; ++i)
      if (r.ncivh[i] != 0 && run.curve[i] == 1) drawPoint(visible[i], last[i], r.civh[i], x, x + 2);
    if (reading.place == 1) {
      x -= 2;
      if (x < 0) break;
    }
  }
}
