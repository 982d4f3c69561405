/*
 * Holds the constant table of the field computers and finds an entry by using its id as the array
 * index. thisComputer() passes the id fixed by the edition to computerById(), and compile-time
 * checks keep the table in step with the enum. The same table supplies the screen sizes for a line
 * of text about the editions.
 */
#include <iterator>
#include <string>

#include "core/build.h"
#include "core/field_computer.h"
#include "platform/machine/graphics.h"
#include "platform/machine/launcher.h"

namespace {

// clang-format off
constexpr FieldComputer kComputers[] = {
    {.id = ComputerId::Allegro, .name = "Allegro Field PC", .bannerLine = "for Allegro Field PC",
     .textCols = 40, .textRows = 25, .visibleCols = 40, .visibleRows = 25, .textMode = 1,
     .colmove = 8, .rowmove = 0,
     .graphicsMode = pc::CGAC1, .graphicsWidth = 320, .graphicsHeight = 200,
     .lastxpixel = 319, .lastrow = 25,
     .status = {.markerCaption = {12, "Mkr:"}, .markerCol = 16,
                .markerOn = 'Y', .markerOff = 'N', .markerManual = 'N', .dipoleCol = 38,
                .gpsDisabled = {18, "GPS disabled   <Del>Rdg"},
                .gpsCountCol = 20, .gpsCountFormat = "%c#%-5d",
                .noPdop = {28, "PDOP: N/A"}, .noSats = {38, "S0"},
                .gps = {.row = 0, .fix = 19, .marker = 20, .count = 22, .pdop = 33, .sats = 39,
                        .noPdop = "N/A ", .zeroSats = "0 "}}},
    {.id = ComputerId::Pro4000, .name = "Pro4000 Field PC", .bannerLine = "for Pro4000 Field PC",
     .textCols = 80, .textRows = 25, .visibleCols = 24, .visibleRows = 16, .textMode = 3,
     .colmove = 0, .rowmove = 0,
     .graphicsMode = pc::CGAHI, .graphicsWidth = 640, .graphicsHeight = 200,
     .lastxpixel = 191, .lastrow = 16,
     .status = {.markerCaption = {}, .markerCol = 7,
                .markerOn = 'M', .markerOff = ' ', .markerManual = ' ', .dipoleCol = 22,
                .gpsDisabled = {9, "GPSdis. <Del>Rdg"},
                .gpsCountCol = 10, .gpsCountFormat = "%c%-5d",
                .noPdop = {16, "P N/A"}, .noSats = {22, "S0"},
                .gps = {.row = 0, .fix = 9, .marker = 10, .count = 11, .pdop = 17, .sats = 23,
                        .noPdop = " N/A", .zeroSats = "0 "}}},
};
// clang-format on

constexpr bool inIdOrder() {
  // computerById() indexes without a search, so an entry out of place would hand one computer the
  // other's screen layout.
  for (int k = 0; k < kComputerCount; ++k)
    if (static_cast<int>(kComputers[k].id) != k) return false;
  return true;
}
// inIdOrder() looks at the first kComputerCount entries only; this check catches an extra one.
static_assert(std::size(kComputers) == kComputerCount, "one entry for each field computer");
static_assert(inIdOrder(), "the entries in the order of their ids");

}  // namespace

const FieldComputer& thisComputer() {
  return computerById(editionComputer);
}

const FieldComputer& computerById(ComputerId id) {
  // There is no range check: id must be one of the enum's values, as any other number would index
  // outside the table.
  return kComputers[static_cast<int>(id)];
}

std::string fieldComputerScreens() {
  std::string text;
  for (const FieldComputer& c : kComputers) {
    const std::string name = c.name;
    // The separator goes before each item but the first, and the name is cut at its first space:
    // "40 x 25 for the Allegro editions, 24 x 16 for the Pro4000 editions".
    text += (text.empty() ? "" : ", ") + std::to_string(c.visibleCols) + " x " +
            std::to_string(c.visibleRows) + " for the " + name.substr(0, name.find(' ')) +
            " editions";
  }
  return text;
}
