// What a layout of reading strings is made of: where its numeric fields
// are, how a string decodes and what the simulated meter sends (the entry of
// each layout is in reading_strings.h), and what the range codes of a
// status character stand for, which is data of each model
// (MeterModel::rangeCodes), so that models that share a layout may differ in
// their ranges alone.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/id_table.h"

struct MeterModel;
struct DecodedReading;

// How a reading string carries its values (the wire format).
enum class StringLayout : int8_t {
  Vx42,   // conductivity and in-phase fields
  Vx57B,  // in-phase then conductivity
  Vx57D,  // both dipoles of one component in one string
  Vx57,   // one field, conductivity or in-phase by the status
  Vx46,   // one conductivity field, the coil separation in the status
  Vx95,   // quadrature and in-phase in mV
  Flo42,  // thickness and in-phase digits, no status character
};
constexpr int kStringLayoutCount = 7;

// What a range code (bits 2-0 of the status character) stands for: the
// range of the reading and what one count of each numeric field is worth,
// written as the meter's protocol gives them (the layout's decoder keeps
// each in the precision the meter keeps it in). 0: the layout has no such
// field.
struct RangeCode {
  int16_t gain = 0;
  double first = 0.0;   // one count of the first field
  double second = 0.0;  // one count of the second field
  bool operator==(const RangeCode&) const = default;
};
using RangeTable = std::array<RangeCode, 8>;

// A numeric field of a string: its first character and its width.
struct FieldPlace {
  uint8_t pos = 0, width = 0;
};

// What the simulated meter measures where it takes a string, in the units
// of the channels the values go to, its noise included. A dipole other than
// the string's own is the second one of a string that carries both.
class MeterSurvey {
 public:
  // Apparent conductivity (mS/m) and in-phase (ppt) of a dipole ('V', 'H');
  // separation 0: a meter of one coil separation.
  virtual double conductivity(char dipole, int separationM) const = 0;
  virtual double inphase(char dipole) const = 0;
  // The VX95's quadrature and in-phase (mV).
  virtual double quadratureMv() const = 0;
  virtual double inphaseMv() const = 0;
  // The FLO42's layer: its thickness (m) and the in-phase over it (ppt).
  virtual double thickness() const = 0;
  virtual double thicknessInphase() const = 0;

 protected:
  ~MeterSurvey() = default;
};

// The string the simulated meter is to send next.
struct StringRequest {
  bool bit6 = false;    // trigger or marker held
  char dipole = 'V';    // 'V' or 'H', for a string of one dipole
  char component = 0;   // 'C' conductivity, 'I' in-phase, 'B' both in one string (VX42)
  int separationM = 0;  // VX46: 10, 20 or 40
};

// A composed string and what it carries, in the decoder's terms: [0] the
// first channel value (cht), [1] the second (chb); the resolution is one
// count of the field that carries it.
struct ComposedString {
  std::string text;   // without the line end
  char dipole = 'V';  // 'V' or 'H'; 'B' when the fields hold both
  int component = 0;  // 2 conductivity, 1 in-phase, 0 both
  int separationM = 0;
  bool has[2] = {false, false};
  double value[2] = {0.0, 0.0};
  double resolution[2] = {0.0, 0.0};
};

// Decodes the fields f1 and f2 (0 where the layout has no second field)
// of a string whose status character, without bits 7 and 6, is status
// (0 for a layout without one) into r, whose marker is already set;
// component is the survey's.
using LayoutDecode = void (*)(DecodedReading& r, const MeterModel& m, int component, int status,
                              double f1, double f2);
using LayoutCompose = ComposedString (*)(const MeterModel& m, const StringRequest& q,
                                         const MeterSurvey& survey);

struct StringLayoutEntry {
  bool status;           // a status character (position 1): marker, trigger, dipole, range
  bool sign;             // the meter writes a sign before the digits of a field
  FieldPlace fields[2];  // the numeric fields; width 0: none
  LayoutDecode decode;
  LayoutCompose compose;
};
