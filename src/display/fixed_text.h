// A reading's value as printf's %.*f spells it, without printf's cost: a
// reading is shown ten times a second and more. std::to_chars gives
// printf's text by definition, for every float and any number of decimals,
// so there is no case of its own to add or to get wrong.
#pragma once
#include <string>

// v rounded to `decimals` as printf's "%.*f" writes it (a precision below 0
// is printf's default, 6).
std::string fixedText(float v, int decimals);
