// The reading strings of every layout, one entry each: where the numeric
// fields are, how a string decodes and what the simulated meter sends. The
// decoder (reading_decode.h) and the simulated meter (sim/meter.h) read
// these entries, and each model's range table, and nothing else about the
// strings; reading_strings.cpp describes the strings of every layout.
#pragma once
#include "core/string_layout.h"

namespace reading_strings {
// Each layout's decoder and composer (reading_strings.cpp).
void decodeVx42(DecodedReading&, const MeterModel&, int, int, double, double);
void decodeVx57B(DecodedReading&, const MeterModel&, int, int, double, double);
void decodeVx57D(DecodedReading&, const MeterModel&, int, int, double, double);
void decodeVx57(DecodedReading&, const MeterModel&, int, int, double, double);
void decodeVx46(DecodedReading&, const MeterModel&, int, int, double, double);
void decodeVx95(DecodedReading&, const MeterModel&, int, int, double, double);
void decodeFlo42(DecodedReading&, const MeterModel&, int, int, double, double);
ComposedString composeVx42(const MeterModel&, const StringRequest&, const MeterSurvey&);
ComposedString composeVx57B(const MeterModel&, const StringRequest&, const MeterSurvey&);
ComposedString composeVx57D(const MeterModel&, const StringRequest&, const MeterSurvey&);
ComposedString composeVx57(const MeterModel&, const StringRequest&, const MeterSurvey&);
ComposedString composeVx46(const MeterModel&, const StringRequest&, const MeterSurvey&);
ComposedString composeVx95(const MeterModel&, const StringRequest&, const MeterSurvey&);
ComposedString composeFlo42(const MeterModel&, const StringRequest&, const MeterSurvey&);
}  // namespace reading_strings

// clang-format off
inline constexpr IdTable<StringLayout, kStringLayoutCount, StringLayoutEntry> kStringLayouts({
    {StringLayout::Vx42, {.status = true, .sign = true, .fields = {{2, 5}, {7, 5}},
                          .decode = reading_strings::decodeVx42, .compose = reading_strings::composeVx42}},
    {StringLayout::Vx57B, {.status = true, .sign = true, .fields = {{2, 5}, {7, 5}},
                           .decode = reading_strings::decodeVx57B, .compose = reading_strings::composeVx57B}},
    {StringLayout::Vx57D, {.status = true, .sign = true, .fields = {{2, 5}, {7, 5}},
                           .decode = reading_strings::decodeVx57D, .compose = reading_strings::composeVx57D}},
    {StringLayout::Vx57, {.status = true, .sign = true, .fields = {{2, 5}, {}},
                          .decode = reading_strings::decodeVx57, .compose = reading_strings::composeVx57}},
    {StringLayout::Vx46, {.status = true, .sign = true, .fields = {{2, 5}, {}},
                          .decode = reading_strings::decodeVx46, .compose = reading_strings::composeVx46}},
    {StringLayout::Vx95, {.status = true, .sign = true, .fields = {{2, 5}, {7, 5}},
                          .decode = reading_strings::decodeVx95, .compose = reading_strings::composeVx95}},
    {StringLayout::Flo42, {.status = false, .sign = false, .fields = {{1, 3}, {5, 3}},
                           .decode = reading_strings::decodeFlo42, .compose = reading_strings::composeFlo42}},
});
// clang-format on

constexpr const StringLayoutEntry& layoutEntry(StringLayout l) {
  return kStringLayouts[l];
}
