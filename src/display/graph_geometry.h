// Where the graphic logging screen puts things, by field computer: the plot
// band between its border lines, the pen column of the newest point, the
// scale labels and the dialog area. Pixel positions are screen pixels from
// (0, 0) at the top left; text positions are 1-based character cells.
#pragma once

struct GraphGeometry {
  int lastxpixel;    // last pixel column shown
  int lastrow;       // last text row
  int topDisplay;    // top border line y
  int botDisplay;    // bottom border line y
  int vpixels;       // plot height, botDisplay - topDisplay
  int ixpen;         // pen column: x of the newest point
  int labelX;        // scale labels, lastxpixel - 31 (lastxpixel - 23 for a three-character label)
  int bottomLabelY;  // (lastrow - 4) * 8 - 1
  int colshift;      // dialogs: the text column is colshift + 3
  int px1, px2;      // dialogs: the screen area saved under them, x from px1 to px2
};

const GraphGeometry& graphGeometry();

// Dialog text rows and the y range of the area saved under a dialog.
constexpr int kDialogTop = 30;
constexpr int kDialogBottom = 90;
// The colour of the grid and the curves.
constexpr int kPlotColour = 3;
