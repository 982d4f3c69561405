/*
 * Holds the constant table of meter models, built from smaller shared tables of channels, curve
 * rules, setups and range codes, and the lookups into it. An id is the index of its entry, while a
 * data file's identification text is matched by a search. Before any of this can run, the compiler
 * walks the table and refuses entries that are out of order, lack a text, or disagree with the
 * string layout they name. Nothing here changes at run time, so the pointers and references handed
 * out stay valid for the program's life.
 */
#include <cstring>
#include <iterator>

#include "core/model.h"
#include "core/reading_strings.h"

// Called only where an entry is wrong: calls that stop the check of the
// entries (entriesWhole, below) from being a constant, so that the compiler
// names, by these names, what is wrong.
namespace model_entry_check {
// None of these needs a body: entriesWhole() runs only in the compiler, and a call reached there
// ends the build.
void anEntryLacksATextOrHasOneOfTheWrongLength();
void anEntrysStatusCharacterIsNotItsLayouts();
void anEntrysStringLengthIsNotWhereItsLayoutsLastFieldEnds();
void anEntrysRangeTableDoesNotFitItsLayout();
}  // namespace model_entry_check

namespace {

// All eight bits set: the rule holds for each listed index and for "any other value" as well.
constexpr uint8_t kAll = 0xFF;
// Settings outside a menu's list count as bit 7, "any other value".
constexpr uint8_t only(int v) {
  // A mask with one bit: only(2) is 1 << 2 = 4, which matches index 2 and nothing else. v must be
  // 0 to 7, since a higher bit is lost in the cast to uint8_t.
  return static_cast<uint8_t>(1u << v);
}
// The opposite mask: notV(1) is 0xFF & ~2 = 0xFD, so index 1 alone is shut out. Index 2, "both",
// still passes, which is what the manual rules below rely on.
constexpr uint8_t notV(int v) {
  return static_cast<uint8_t>(kAll & ~(1u << v));
}

constexpr Channel cond(const char* q, const char* label) {
  return {"cond", q, "mS/m", label, "%8.2f mS/m"};
}
// The space after "ppt" makes the text as wide as the one cond() prints (8 + 1 + 4 = 13
// characters), so a shorter unit leaves nothing of a longer one behind it on the row.
constexpr Channel inph(const char* q, const char* label) {
  return {"inph", q, "ppt", label, "%8.2f ppt "};
}
// Its quantity stays nullptr, which is what marks a slot as unused.
constexpr Channel kNone{};

// Conductivity and in-phase of both dipoles, as four channels.
constexpr std::array<Channel, 6> kCondInph = {cond("V", "Cond/V:"),
                                              cond("H", "Cond/H:"),
                                              inph("V", "Inph/V:"),
                                              inph("H", "Inph/H:"),
                                              kNone,
                                              kNone};
// Curve k follows display switch k. A model whose curves share a switch needs a list of its own,
// as FLO42 has.
constexpr std::array<int8_t, 6> kPlainSwitches = {0, 1, 2, 3, 4, 5};

// Curve rules: conductivity and in-phase of each dipole.
constexpr std::array<CurveRule, 6> kVx42Manual = {
    {{only(0), notV(1)}, {only(0), notV(0)}, {kAll, notV(1)}, {kAll, notV(0)}, {}, {}}};
// Timed modes offer dipole 0 or 1 but not "both", so each curve asks for its exact dipole. In the
// manual rules above, dipole 2 passes notV(1) and notV(0) alike and so shows the V and the H curve
// together. In both tables conductivity needs component 0, while in-phase appears with any
// component.
constexpr std::array<CurveRule, 6> kVx42Timed = {
    {{only(0), only(0)}, {only(0), only(1)}, {kAll, only(0)}, {kAll, only(1)}, {}, {}}};
// Component 1 hides the conductivity curves and component 2 the in-phase ones; component 0 passes
// both masks and shows both. With component 0 and dipole 2 all four curves appear; with component
// 2 and dipole 0 only the first does.
constexpr std::array<CurveRule, 6> kVx57Manual = {
    {{notV(1), notV(1)}, {notV(1), notV(0)}, {notV(2), notV(1)}, {notV(2), notV(0)}, {}, {}}};
// Auto and Wheel modes take component 1 or 2, never 0, so each curve names its one component: 2
// for conductivity, 1 for in-phase.
constexpr std::array<CurveRule, 6> kVx57Timed = {
    {{only(2), only(0)}, {only(2), only(1)}, {only(1), only(0)}, {only(1), only(1)}, {}, {}}};
// The first and third slots, whatever the survey (VX95, FLO42).
constexpr std::array<CurveRule, 6> kTwoSlots = {{{kAll, kAll}, {}, {kAll, kAll}, {}, {}, {}}};

// Component and dipole of the built-in setups 0 to 10.
constexpr std::array<SetupMeasure, 11> kVx42Setups = {
    {{0, 0}, {0, 0}, {0, 1}, {0, 0}, {0, 1}, {0, 2}, {0, 0}, {0, 1}, {0, 0}, {0, 1}, {1, 0}}};
// Each pair is {component, dipole}, and the position is the setup's number. Setup 5 is {0, 2},
// both components and both dipoles, which readingsPerStation() counts as four readings; setup 10
// is {1, 0}, in-phase with the first dipole.
constexpr std::array<SetupMeasure, 11> kVx57Setups = {
    {{2, 0}, {2, 0}, {2, 1}, {2, 0}, {2, 1}, {0, 2}, {0, 0}, {0, 1}, {2, 0}, {2, 1}, {1, 0}}};
// For models with nothing to choose: the empty braces set the component and dipole of all eleven
// setups to 0.
constexpr std::array<SetupMeasure, 11> kAllZero = {};

// What the range codes 0 to 7 of a status character stand for: the range,
// and what one count of the first and the second field is worth.
// clang-format off
constexpr RangeTable kVx42Ranges = {{
    {1000, -0.25, -0.0025}, {10, -0.0025, -0.0025}, {10, -0.0025, -0.0025}, {10, -0.0025, -0.0025},
    {100, -0.025, -0.0025}, {10, -0.0025, -0.0025}, {1000, -0.25, -0.0025}, {10, -0.0025, -0.0025}}};
// Bit 0 the conductivity's range (f2), bit 1 the in-phase's scale (f1); bit 2 changes nothing.
constexpr RangeTable kVx57BRanges = {{
    {100, -0.00288, -0.1}, {1000, -0.00288, -1.0}, {100, -0.0288, -0.1}, {1000, -0.0288, -1.0},
    {100, -0.00288, -0.1}, {1000, -0.00288, -1.0}, {100, -0.0288, -0.1}, {1000, -0.0288, -1.0}}};
// Codes 0 to 3 in-phase, 4 to 7 conductivity; both fields alike.
constexpr RangeTable kVx57DRanges = {{
    {100, -0.00288, -0.00288}, {100, -0.00288, -0.00288}, {100, -0.00288, -0.00288}, {1000, -0.0288, -0.0288},
    {100, -0.1, -0.1}, {100, -0.1, -0.1}, {100, -0.1, -0.1}, {1000, -1.0, -1.0}}};
// Codes 0 to 3 in-phase, 4 to 7 conductivity; one field.
constexpr RangeTable kVx57Ranges = {{
    {100, -0.00288}, {100, -0.00288}, {100, -0.00288}, {1000, -0.0288},
    {100, -0.1}, {100, -0.1}, {100, -0.1}, {1000, -1.0}}};
// The strings carry one field, so the second factor is left out and stays 0, as entriesWhole()
// demands. In each row the range is 4000 counts: 3 / 0.00075 and 1000 / 0.25 both give 4000. A
// changed range needs its factor changed with it.
constexpr RangeTable kVx46Ranges = {{
    {3, -0.00075}, {1000, -0.25}, {10, -0.0025}, {30, -0.0075},
    {100, -0.025}, {300, -0.075}, {1000, -0.25}, {1000, -0.25}}};
// Only the first field follows the range: its factor grows tenfold with each step, -0.25 at 10,
// -2.5 at 100 and -25 at 1000. The second field is worth -0.25 a count whatever the code.
constexpr RangeTable kVx95Ranges = {{
    {1000, -25.0, -0.25}, {10, -0.25, -0.25}, {10, -0.25, -0.25}, {10, -0.25, -0.25},
    {100, -2.5, -0.25}, {10, -0.25, -0.25}, {1000, -25.0, -0.25}, {10, -0.25, -0.25}}};
// For a layout without a status character, where no code ever arrives; entriesWhole() insists that
// such a table is all zeros.
constexpr RangeTable kNoRanges = {};

// Members an entry leaves out take the defaults of MeterModel, such as minScaleSpan 10. In ranges
// the component pairs come first, then the dipole pairs, each with Auto and Wheel before Manual:
// VX57 takes components 1 to 2, then 0 to 2, and dipoles 0 to 1, then 0 to 2. Models may share a
// fileModel, a dataExtension or a settingsFile, so none of these identifies a model; the
// identification text does. The spaces that pad identification and samePortLine count towards
// their checked lengths.
constexpr MeterModel kModels[] = {
    {.id = ModelId::VX42MK2, .name = "VX42", .layout = StringLayout::Vx42, .rangeCodes = kVx42Ranges,
     .stringLength = 12,
     .identification = "VX42MK2 V126", .fileModel = "VX42",
     .dataExtension = "R42", .settingsFile = "VX42.INI", .surveySuffix = "42",
     .samePortLine = "   to VX42 and GPS  ", .surveyModeLabel = "VX42 Mode:",
     .channels = kCondInph,
     .hasStatus = true, .showsGain = true, .showsDipole = true, .separations = false,
     .fixedMeasure = false, .setsComponent = false, .componentsAlternate = false, .dipolesAlternate = true,
     .ranges = {{{0, 1}, {0, 1}}, {{0, 1}, {0, 2}}},
     .manualCurves = kVx42Manual, .timedCurves = kVx42Timed, .manualCurveSwitch = kPlainSwitches,
     .setups = kVx42Setups},
    {.id = ModelId::VX42SH, .name = "VX42 SH", .layout = StringLayout::Vx42, .rangeCodes = kVx42Ranges,
     .stringLength = 12,
     .identification = "VX42SH  V126", .fileModel = "VX42",
     .dataExtension = "R42", .settingsFile = "VX42S.INI", .surveySuffix = "42S",
     .samePortLine = "   to VX42 and GPS  ", .surveyModeLabel = "VX42 Mode:",
     .channels = kCondInph,
     .hasStatus = true, .showsGain = true, .showsDipole = true, .separations = false,
     .fixedMeasure = false, .setsComponent = false, .componentsAlternate = false, .dipolesAlternate = true,
     .inphaseOver335 = true,
     .ranges = {{{0, 1}, {0, 1}}, {{0, 1}, {0, 2}}},
     .manualCurves = kVx42Manual, .timedCurves = kVx42Timed, .manualCurveSwitch = kPlainSwitches,
     .setups = kVx42Setups},
    {.id = ModelId::VX57B, .name = "VX57B", .layout = StringLayout::Vx57B, .rangeCodes = kVx57BRanges,
     .stringLength = 12,
     .identification = "VX57B   V126", .fileModel = "VX57B",
     .dataExtension = "P57", .settingsFile = "VX57B.INI", .surveySuffix = "57B",
     .samePortLine = "  to VX57B and GPS  ", .surveyModeLabel = "VX57 Mode:",
     .channels = kCondInph,
     .hasStatus = true, .showsGain = true, .showsDipole = true, .separations = false,
     .fixedMeasure = false, .setsComponent = false, .componentsAlternate = false, .dipolesAlternate = true,
     .ranges = {{{0, 0}, {0, 0}}, {{0, 1}, {0, 2}}},
     .manualCurves = {{{kAll, notV(1)}, {kAll, notV(0)}, {kAll, notV(1)}, {kAll, notV(0)}, {}, {}}},
     .timedCurves = {{{kAll, only(0)}, {kAll, only(1)}, {kAll, only(0)}, {kAll, only(1)}, {}, {}}},
     .manualCurveSwitch = kPlainSwitches,
     .setups = {{{0, 0}, {0, 0}, {0, 1}, {0, 0}, {0, 1}, {0, 2}, {0, 0}, {0, 1}, {0, 0}, {0, 1}, {0, 0}}}},
    {.id = ModelId::VX57D, .name = "VX57D", .layout = StringLayout::Vx57D, .rangeCodes = kVx57DRanges,
     .stringLength = 12,
     .identification = "VX57D   V126", .fileModel = "VX57D",
     .dataExtension = "Q57", .settingsFile = "VX57D.INI", .surveySuffix = "57D",
     .samePortLine = "  to VX57D and GPS  ", .surveyModeLabel = "VX57 Mode:",
     .channels = kCondInph,
     .hasStatus = true, .showsGain = true, .showsDipole = false, .separations = false,
     .fixedMeasure = false, .setsComponent = true, .componentsAlternate = true, .dipolesAlternate = false,
     .ranges = {{{1, 2}, {0, 2}}, {{2, 2}, {2, 2}}},
     .manualCurves = {{{notV(1), kAll}, {notV(1), kAll}, {notV(2), kAll}, {notV(2), kAll}, {}, {}}},
     .timedCurves = {{{only(2), kAll}, {only(2), kAll}, {only(1), kAll}, {only(1), kAll}, {}, {}}},
     .manualCurveSwitch = kPlainSwitches,
     .setups = {{{2, 2}, {2, 2}, {1, 2}, {2, 2}, {1, 2}, {0, 2}, {0, 2}, {0, 2}, {2, 2}, {2, 2}, {1, 2}}}},
    {.id = ModelId::VX57, .name = "VX57", .layout = StringLayout::Vx57, .rangeCodes = kVx57Ranges,
     .stringLength = 7,
     .identification = "VX57S   V126", .fileModel = "VX57",
     .dataExtension = "R57", .settingsFile = "VX57.INI", .surveySuffix = "57",
     .samePortLine = "   to VX57 and GPS  ", .surveyModeLabel = "VX57 Mode:",
     .channels = kCondInph,
     .hasStatus = true, .showsGain = true, .showsDipole = true, .separations = false,
     .fixedMeasure = false, .setsComponent = true, .componentsAlternate = true, .dipolesAlternate = true,
     .ranges = {{{1, 2}, {0, 2}}, {{0, 1}, {0, 2}}},
     .manualCurves = kVx57Manual, .timedCurves = kVx57Timed, .manualCurveSwitch = kPlainSwitches,
     .setups = kVx57Setups},
    {.id = ModelId::VX57JD, .name = "VX57 JD", .layout = StringLayout::Vx57, .rangeCodes = kVx57Ranges,
     .stringLength = 7,
     .identification = "VX57S  JV126", .fileModel = "VX57",
     .dataExtension = "R57", .settingsFile = "VX57.INI", .surveySuffix = "57",
     .samePortLine = "   to VX57 and GPS  ", .surveyModeLabel = "VX57 Mode:",
     .channels = kCondInph,
     .hasStatus = true, .showsGain = false, .showsDipole = true, .separations = false,
     .fixedMeasure = false, .setsComponent = true, .componentsAlternate = true, .dipolesAlternate = true,
     .tenfoldRange = true,
     .ranges = {{{1, 2}, {0, 2}}, {{0, 1}, {0, 2}}},
     .manualCurves = kVx57Manual, .timedCurves = kVx57Timed, .manualCurveSwitch = kPlainSwitches,
     .setups = kVx57Setups},
    {.id = ModelId::VX46, .name = "VX46", .layout = StringLayout::Vx46, .rangeCodes = kVx46Ranges,
     .stringLength = 7,
     .identification = "VX46    V126", .fileModel = "VX46",
     .dataExtension = "R46", .settingsFile = "VX46.INI", .surveySuffix = "46",
     .samePortLine = "   to VX46 and GPS  ", .surveyModeLabel = "VX46 Mode:",
     .channels = {{cond("V10", "Cond:"), cond("V20", "Cond:"), cond("V40", "Cond:"), cond("H10", "Cond:"),
                   cond("H20", "Cond:"), cond("H40", "Cond:")}},
     .hasStatus = true, .showsGain = true, .showsDipole = true, .separations = true,
     .fixedMeasure = false, .setsComponent = false, .componentsAlternate = false, .dipolesAlternate = false,
     .ranges = {{{2, 2}, {2, 2}}, {{0, 5}, {0, 5}}},
     .manualCurves = {{{kAll, kAll}, {kAll, kAll}, {kAll, kAll}, {kAll, kAll}, {kAll, kAll}, {kAll, kAll}}},
     .timedCurves = {{{kAll, only(0)}, {kAll, only(1)}, {kAll, only(2)}, {kAll, only(3)}, {kAll, only(4)}, {kAll, only(5)}}},
     .manualCurveSwitch = kPlainSwitches,
     .setups = {{{2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}}}},
    {.id = ModelId::VX95, .name = "VX95", .layout = StringLayout::Vx95, .rangeCodes = kVx95Ranges,
     .stringLength = 12,
     .identification = "VX95    V126", .fileModel = "VX95",
     .dataExtension = "R95", .settingsFile = "VX95.INI", .surveySuffix = "95",
     .samePortLine = "   to VX95 and GPS  ", .surveyModeLabel = "VX95 Mode:",
     .channels = {{{"quad", "", "mV", "Quad:", "%10.2f mV  "}, kNone, {"inph", "", "mV", "Inph:", "%10.2f mV  "}, kNone, kNone, kNone}},
     .hasStatus = true, .showsGain = true, .showsDipole = false, .separations = false,
     .fixedMeasure = false, .setsComponent = false, .componentsAlternate = false, .dipolesAlternate = false,
     .ranges = {{{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}},
     .manualCurves = kTwoSlots, .timedCurves = kTwoSlots, .manualCurveSwitch = kPlainSwitches,
     .setups = kAllZero},
    {.id = ModelId::FLO42, .name = "FLO42", .layout = StringLayout::Flo42, .rangeCodes = kNoRanges,
     .stringLength = 8,
     .identification = "FLO42   V126", .fileModel = "FLO42",
     .dataExtension = "R42", .settingsFile = "FLO42.INI", .surveySuffix = "FLO",
     .bannerLine2 = "for Allegro Field PC",  // on the Pro4000 Field PC too
     .samePortLine = "   to VX42 and GPS  ", .surveyModeLabel = "VX42 Mode:",
     .channels = {{{"thick", "", "m", "Th  :", "%10.2f m   "}, kNone, {"inph", "", "ppt", "Inph:", "%10.2f ppt "}, kNone, kNone, kNone}},
     .hasStatus = false, .showsGain = false, .showsDipole = true, .separations = false,
     .fixedMeasure = true, .setsComponent = false, .componentsAlternate = false, .dipolesAlternate = false,
     .ranges = {{{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}},
     .minScaleSpan = 2,
     .manualCurves = kTwoSlots, .timedCurves = kTwoSlots,
     .manualCurveSwitch = {{0, 1, 1, 3, 4, 5}},  // the in-phase curve follows the second switch
     .setups = kAllZero},
};
// clang-format on

// Every model has its entry, in the order of its id.
constexpr bool inIdOrder() {
  // modelById() and modelIndex() use the id as the index, so two entries swapped here would
  // silently exchange two meters' scales and file names.
  for (int k = 0; k < kModelCount; ++k)
    if (static_cast<int>(kModels[k].id) != k) return false;
  return true;
}
// Needed beside inIdOrder(), which would not notice an entry past kModelCount.
static_assert(std::size(kModels) == kModelCount, "one entry for each meter model");
static_assert(inIdOrder(), "the entries in the order of their ids");

// A member left out of an entry is a null pointer, and that fails here as an empty text does.
// Length 0 accepts any text that is not empty; otherwise the count must be exact, so "R57" passes
// with 3 and "R570" does not.
constexpr bool isText(const char* s, size_t length = 0) {
  if (!s || !s[0]) return false;
  size_t n = 0;
  while (s[n]) ++n;
  return length == 0 || n == length;
}

// Every entry is whole: the texts that files, screens and messages show, and
// the facts of its strings as its layout and its range table have them.
consteval bool entriesWhole() {
  for (const MeterModel& m : kModels) {
    // The 12 is not free to change alone: modelByIdentification() compares exactly that many bytes
    // of each identification.
    if (!isText(m.name) || !isText(m.identification, 12) || !isText(m.fileModel) ||
        !isText(m.dataExtension, 3) || !isText(m.settingsFile) || !isText(m.surveySuffix) ||
        !isText(m.samePortLine, 20) || !isText(m.surveyModeLabel, 10))
      model_entry_check::anEntryLacksATextOrHasOneOfTheWrongLength();
    const StringLayoutEntry& layout = layoutEntry(m.layout);
    if (m.hasStatus != layout.status) model_entry_check::anEntrysStatusCharacterIsNotItsLayouts();
    // The second field is the last one if it has a width, otherwise the first is. A good string
    // must reach the end of that field, so stringLength has to equal its position plus its width:
    // 7 for VX57, whose strings carry one field, and 12 for VX42, whose strings carry two.
    const FieldPlace& last = layout.fields[layout.fields[1].width > 0 ? 1 : 0];
    if (m.stringLength != last.pos + last.width)
      model_entry_check::anEntrysStringLengthIsNotWhereItsLayoutsLastFieldEnds();
    const bool secondField = layout.fields[1].width > 0;
    for (const RangeCode& r : m.rangeCodes) {
      // With a status character each code needs a positive range and a first factor, and a second
      // factor exactly when there is a second field. The VX46 row {3, -0.00075} fits because its
      // second factor is 0 and its layout has no second field. A zero factor would turn each count
      // into 0.
      const bool fits = layout.status
                            ? r.gain > 0 && r.first != 0.0 && (r.second != 0.0) == secondField
                            : r.gain == 0 && r.first == 0.0 && r.second == 0.0;
      if (!fits) model_entry_check::anEntrysRangeTableDoesNotFitItsLayout();
    }
  }
  return true;
}
// The function can only return true; what matters is that the compiler has to evaluate it here, in
// every build.
static_assert(entriesWhole());

}  // namespace

const MeterModel& modelById(ModelId id) {
  // The id is not checked, so a number read from elsewhere must be known to lie within 0 to
  // kModelCount - 1 before it is cast to ModelId.
  return kModels[static_cast<int>(id)];
}

const MeterModel* allModels() {
  return kModels;
}

// The result is always at least 1 for indexes from 0 up. VX57 with component 0 and dipole 2 gives
// 2 * 2 = 4, and with component 2 and dipole 2 gives 2. VX42 with component 0 and dipole 2 also
// gives 2, since its components do not alternate and one string serves both.
int readingsPerStation(const MeterModel& m, int component, int dipole) {
  // This has to come first: with separations the dipole index counts the readings, so 0 gives 1
  // and 5 gives 6. VX46 has neither alternating flag set, and the steps below would answer 1 for
  // it.
  if (m.separations) return dipole + 1;
  int n = 1;
  if (m.componentsAlternate && component == 0) n *= 2;
  if (m.dipolesAlternate && dipole == 2) n *= 2;
  return n;
}

const MeterModel* modelByIdentification(const char* rec, size_t len) {
  // rec need not end in a zero, so its length is tested before memcmp() reads 12 bytes of it.
  if (len < 12) return nullptr;
  for (const MeterModel& m : kModels)
    if (std::memcmp(rec, m.identification, 12) == 0) return &m;
  return nullptr;
}
