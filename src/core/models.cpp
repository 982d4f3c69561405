#include <cstring>

#include "core/model.h"

namespace {

constexpr uint8_t kAll = 0xFF;
// Settings outside a menu's list count as bit 7, "any other value".
constexpr uint8_t only(int v) {
  return static_cast<uint8_t>(1u << v);
}
constexpr uint8_t notV(int v) {
  return static_cast<uint8_t>(kAll & ~(1u << v));
}

constexpr Channel cond(const char* q, const char* label) {
  return {"cond", q, "mS/m", label, "%8.2f mS/m"};
}
constexpr Channel inph(const char* q, const char* label) {
  return {"inph", q, "ppt", label, "%8.2f ppt "};
}
constexpr Channel kNone{};

// Conductivity and in-phase of both dipoles, as four channels.
constexpr std::array<Channel, 6> kCondInph = {cond("V", "Cond/V:"),
                                              cond("H", "Cond/H:"),
                                              inph("V", "Inph/V:"),
                                              inph("H", "Inph/H:"),
                                              kNone,
                                              kNone};
constexpr std::array<int8_t, 6> kPlainSwitches = {0, 1, 2, 3, 4, 5};

// Curve rules: conductivity and in-phase of each dipole.
constexpr std::array<CurveRule, 6> kVx42Manual = {
    {{only(0), notV(1)}, {only(0), notV(0)}, {kAll, notV(1)}, {kAll, notV(0)}, {}, {}}};
constexpr std::array<CurveRule, 6> kVx42Timed = {
    {{only(0), only(0)}, {only(0), only(1)}, {kAll, only(0)}, {kAll, only(1)}, {}, {}}};
constexpr std::array<CurveRule, 6> kVx57Manual = {
    {{notV(1), notV(1)}, {notV(1), notV(0)}, {notV(2), notV(1)}, {notV(2), notV(0)}, {}, {}}};
constexpr std::array<CurveRule, 6> kVx57Timed = {
    {{only(2), only(0)}, {only(2), only(1)}, {only(1), only(0)}, {only(1), only(1)}, {}, {}}};
// The first and third slots, whatever the survey (VX95, FLO42).
constexpr std::array<CurveRule, 6> kTwoSlots = {{{kAll, kAll}, {}, {kAll, kAll}, {}, {}, {}}};

// Component and dipole of the built-in setups 0 to 10.
constexpr std::array<SetupMeasure, 11> kVx42Setups = {
    {{0, 0}, {0, 0}, {0, 1}, {0, 0}, {0, 1}, {0, 2}, {0, 0}, {0, 1}, {0, 0}, {0, 1}, {1, 0}}};
constexpr std::array<SetupMeasure, 11> kVx57Setups = {
    {{2, 0}, {2, 0}, {2, 1}, {2, 0}, {2, 1}, {0, 2}, {0, 0}, {0, 1}, {2, 0}, {2, 1}, {1, 0}}};
constexpr std::array<SetupMeasure, 11> kAllZero = {};

// clang-format off
const MeterModel kModels[kModelCount] = {
    {ModelId::VX42MK2, 0, 0, 0, "VX42", StringLayout::Vx42, 12, "VX42MK2 V126", "R42", "VX42.INI", "42",
     " VX42alg  V1.26 ", " VX42pro  V1.26 ", "for Pro4000 Field PC", "   to VX42 and GPS  ",
     kCondInph,
     true, true, true, false, false, false, false, true,
     kVx42Manual, kVx42Timed, kPlainSwitches, kVx42Setups,
     {}},
    {ModelId::VX42SH, 0, 1, 0, "VX42 SH", StringLayout::Vx42, 12, "VX42SH  V126", "R42", "VX42S.INI", "42S",
     " VX42Salg V1.26 ", " VX42Spro V1.26 ", "for Pro4000 Field PC", "   to VX42 and GPS  ",
     kCondInph,
     true, true, true, false, false, false, false, true,
     kVx42Manual, kVx42Timed, kPlainSwitches, kVx42Setups,
     {}},
    {ModelId::VX57B, 1, 0, 0, "VX57B", StringLayout::Vx57B, 12, "VX57B   V126", "P57", "VX57B.INI", "57B",
     " VX57Balg V1.26 ", " VX57Bpro V1.26 ", "for Pro4000 Field PC", "  to VX57B and GPS  ",
     kCondInph,
     true, true, true, false, false, false, false, true,
     {{{kAll, notV(1)}, {kAll, notV(0)}, {kAll, notV(1)}, {kAll, notV(0)}, {}, {}}},
     {{{kAll, only(0)}, {kAll, only(1)}, {kAll, only(0)}, {kAll, only(1)}, {}, {}}},
     kPlainSwitches,
     {{{0, 0}, {0, 0}, {0, 1}, {0, 0}, {0, 1}, {0, 2}, {0, 0}, {0, 1}, {0, 0}, {0, 1}, {0, 0}}},
     {}},
    {ModelId::VX57D, 2, 0, 0, "VX57D", StringLayout::Vx57D, 12, "VX57D   V126", "Q57", "VX57D.INI", "57D",
     " VX57Dalg V1.26 ", " VX57Dpro V1.26 ", "for Pro4000 Field PC", "  to VX57D and GPS  ",
     kCondInph,
     true, true, false, false, false, true, true, false,
     {{{notV(1), kAll}, {notV(1), kAll}, {notV(2), kAll}, {notV(2), kAll}, {}, {}}},
     {{{only(2), kAll}, {only(2), kAll}, {only(1), kAll}, {only(1), kAll}, {}, {}}},
     kPlainSwitches,
     {{{2, 2}, {2, 2}, {1, 2}, {2, 2}, {1, 2}, {0, 2}, {0, 2}, {0, 2}, {2, 2}, {2, 2}, {1, 2}}},
     {}},
    {ModelId::VX57, 3, 0, 0, "VX57", StringLayout::Vx57, 7, "VX57S   V126", "R57", "VX57.INI", "57",
     " VX57alg  V1.26 ", " VX57pro  V1.26 ", "for Pro4000 Field PC", "   to VX57 and GPS  ",
     kCondInph,
     true, true, true, false, false, true, true, true,
     kVx57Manual, kVx57Timed, kPlainSwitches, kVx57Setups,
     {}},
    {ModelId::VX57JD, 3, 0, 1, "VX57 JD", StringLayout::Vx57, 7, "VX57S  JV126", "R57", "VX57.INI", "57",
     " VX57JDa  V1.26 ", " VX57JDp  V1.26 ", "for Pro4000 Field PC", "   to VX57 and GPS  ",
     kCondInph,
     true, false, true, false, false, true, true, true,
     kVx57Manual, kVx57Timed, kPlainSwitches, kVx57Setups,
     {}},
    {ModelId::VX46, 4, 0, 0, "VX46", StringLayout::Vx46, 7, "VX46    V126", "R46", "VX46.INI", "46",
     " VX46alg  V1.26 ", " VX46pro  V1.26 ", "for Pro4000 Field PC", "   to VX46 and GPS  ",
     {{cond("V10", "Cond:"), cond("V20", "Cond:"), cond("V40", "Cond:"), cond("H10", "Cond:"),
       cond("H20", "Cond:"), cond("H40", "Cond:")}},
     true, true, true, true, false, false, false, false,
     {{{kAll, kAll}, {kAll, kAll}, {kAll, kAll}, {kAll, kAll}, {kAll, kAll}, {kAll, kAll}}},
     {{{kAll, only(0)}, {kAll, only(1)}, {kAll, only(2)}, {kAll, only(3)}, {kAll, only(4)}, {kAll, only(5)}}},
     kPlainSwitches,
     {{{2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}}},
     {}},
    {ModelId::VX95, 5, 0, 0, "VX95", StringLayout::Vx95, 12, "VX95    V126", "R95", "VX95.INI", "95",
     " VX95alg  V1.26 ", " VX95pro  V1.26 ", "for Pro4000 Field PC", "   to VX95 and GPS  ",
     {{{"quad", "", "mV", "Quad:", "%10.2f mV  "}, kNone, {"inph", "", "mV", "Inph:", "%10.2f mV  "}, kNone, kNone, kNone}},
     true, true, false, false, false, false, false, false,
     kTwoSlots, kTwoSlots, kPlainSwitches, kAllZero,
     {}},
    {ModelId::FLO42, 6, 0, 0, "FLO42", StringLayout::Flo42, 8, "FLO42   V126", "R42", "FLO42.INI", "FLO",
     " FLO42alg V1.26 ", " FLO42pro V1.26 ", "for Allegro Field PC", "   to VX42 and GPS  ",
     {{{"thick", "", "m", "Th  :", "%10.2f m   "}, kNone, {"inph", "", "ppt", "Inph:", "%10.2f ppt "}, kNone, kNone, kNone}},
     false, false, true, false, true, false, false, false,
     kTwoSlots, kTwoSlots,
     {{0, 1, 1, 3, 4, 5}},  // the in-phase curve follows the second switch
     kAllZero,
     {}},
};
// clang-format on

}  // namespace

const MeterModel& modelById(ModelId id) {
  return kModels[static_cast<int>(id)];
}

const MeterModel* allModels() {
  return kModels;
}

int readingsPerStation(const MeterModel& m, int component, int dipole) {
  if (m.separations) return dipole + 1;
  int n = 1;
  if (m.componentsAlternate && component == 0) n *= 2;
  if (m.dipolesAlternate && dipole == 2) n *= 2;
  return n;
}

const MeterModel* modelByIdentification(const char* rec, size_t len) {
  if (len < 12) return nullptr;
  for (const MeterModel& m : kModels)
    if (std::memcmp(rec, m.identification, 12) == 0) return &m;
  return nullptr;
}
