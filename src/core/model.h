// The meter models: everything that differs between them, one entry each.
// The edition names the logger's own entry (thisModel()); PC programs, tests
// and fuzz targets pass any entry around as a value.
//
// A new model: its id below (and kModelCount); its entry in models.cpp,
// which names the layout of its reading strings (reading_strings.h; a new
// layout is an entry there with its decoder and its composer) and holds its
// range table; its editions, in the list in CMakeLists.txt. An entry that
// lacks a text or whose strings do not fit its layout does not compile. The
// compiler then names each table and switch that still wants the model's
// row: the screens' first, the tests' once those compile (build with
// "make -k" to see each round whole). The README test asks for its rows in
// the README's tables of editions and of reading strings.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/id_table.h"
#include "core/string_layout.h"

enum class ModelId : int8_t { VX42MK2, VX42SH, VX57B, VX57D, VX57, VX57JD, VX46, VX95, FLO42 };
constexpr int kModelCount = 9;

// A table of one row for each model, kept by the screen it belongs to,
// written as (id, row) pairs: it does not compile without a row for every model.
template <typename Row>
using ModelTable = IdTable<ModelId, kModelCount, Row>;

// One slot of the decoded reading (civh).
struct Channel {
  const char* quantity = nullptr;  // "cond", "inph", "quad", "thick"; nullptr: slot unused
  const char* qualifier = "";      // "V", "H", "V10", ...: dipole and coil separation
  const char* unit = "";           // "mS/m", "ppt", "mV", "m"
  const char* label = "";          // as the reading rows show it ("Cond/V:")
  const char* format = "";         // the value as those rows print it ("%8.2f mS/m")
};

// Which settings of a survey a curve or channel appears with: bit n of
// components stands for component n, bit n of dipoles for dipole n.
struct CurveRule {
  uint8_t components = 0;  // 0: never
  uint8_t dipoles = 0;
};

// Component and dipole of a built-in survey setup.
struct SetupMeasure {
  int16_t component;
  int16_t dipole;
};

// The meter port's line, as kit codes (9600 baud, 8 data bits, no parity,
// one stop bit, no flow control for every model).
struct MeterLine {
  int baud = 7;
  int parity = 0;
  int length = 3;
  int stop = 0;
  int protocol = 0;
};

// The lowest and highest index a survey setting can take.
struct OptionRange {
  int16_t lowest, highest;
};

// The component and dipole indexes a model measures: in Auto and Wheel
// mode ([0]) and in Manual mode ([1]).
struct MeasureRanges {
  OptionRange component[2];
  OptionRange dipole[2];
};

struct MeterModel {
  ModelId id;
  const char* name;       // "VX57 JD": for messages and PC programs
  StringLayout layout;    // how its reading strings carry their values
  RangeTable rangeCodes;  // what each range code of a string stands for (none without a status)
  int stringLength;       // characters a good reading string has at least
  const char* identification;  // 12 characters opening the identification record
  const char* fileModel;       // the model name a data file's header holds ("VX57" for a VX57 JD)
  const char* dataExtension;   // "R57"
  const char* settingsFile;    // "VX57.INI"
  const char* surveySuffix;    // "57": SUR57<n>.INI
  // The banner's second line where the model has its own, whatever the field
  // computer (nullptr: the field computer's own line).
  const char* bannerLine2 = nullptr;
  const char* samePortLine;     // the meter's line of the same-port warning
  const char* surveyModeLabel;  // the Survey Setup's mode row ("VX42 Mode:")
  std::array<Channel, 6> channels;
  bool hasStatus;               // a status character: marker, trigger, dipole, range
  bool showsGain;               // the logging screen shows the range
  bool showsDipole;             // the logging screen shows the dipole
  bool separations;             // VX46: three coil separations, six channels, dipoles 0..5
  bool fixedMeasure;            // no component or dipole to choose: both are 0
  bool setsComponent;           // the decoder reports the component of each string (compcurr)
  bool componentsAlternate;     // "Both" components: one string each, so two readings a station
  bool dipolesAlternate;        // "Both" dipoles: likewise
  bool inphaseOver335 = false;  // VX42 SH: the in-phase is the counts' value over 3.35
  bool tenfoldRange = false;    // VX57 JD: ten times the range, the counts ten times coarser
  MeasureRanges ranges;         // the component and dipole indexes of each logging mode
  double minScaleSpan = 10;     // the least span of the graphic range (a thickness needs less)
  std::array<CurveRule, 6> manualCurves;
  std::array<CurveRule, 6> timedCurves;
  std::array<int8_t, 6>
      manualCurveSwitch;                // the display switch (chte .. chsix) of each manual curve
  std::array<SetupMeasure, 11> setups;  // built-in setups 0 to 10
  MeterLine line{};
};

// The entry of this edition's model.
const MeterModel& thisModel();
const MeterModel& modelById(ModelId id);
const MeterModel* allModels();  // kModelCount entries
// The model whose identification text opens rec (at least 12 characters),
// or nullptr.
const MeterModel* modelByIdentification(const char* rec, size_t len);
// Index of a model in allModels(), for tables kept by model.
inline int modelIndex(const MeterModel& m) {
  return static_cast<int>(m.id);
}
// Readings that make one station in manual mode: one for each dipole and
// component the meter alternates between (component and dipole as the
// survey setup holds them). The logging run numbers its readings by it and
// the file viewer reads them back by it.
int readingsPerStation(const MeterModel& m, int component, int dipole);
