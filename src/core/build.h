// Build settings: fixed per edition (one file under editions/), never assigned
// at run time. The logger library is compiled once and reads them at link time.
#pragma once
#include <cstdint>

extern const int16_t mk2;  // meter model: 0 VX42, 1 VX57B, 2 VX57D, 3 VX57, 4 VX46, 5 VX95, 6 FLO42
extern const int16_t type42;      // VX42 sub-variant: 0 MK2, 1 SH
extern const int16_t jd;          // 1: JD variant of the VX57
extern const int16_t allegro;     // 1: Allegro Field PC, 0: Pro4000 Field PC
extern const char editionName[];  // "VX57alg", ...
