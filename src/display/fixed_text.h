// A reading's value as printf's %.*f spells it, without printf's cost: a
// reading is shown ten times a second and more.
#pragma once

// Writes v rounded to `decimals` (0 to 2) as printf's %.*f does, without a
// terminating zero, and its length in *len; false when v is out of the range
// handled here (the caller then asks printf).
bool fixedText(float v, int decimals, char* out, int* len);
