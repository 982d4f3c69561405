// The token that guards the page when it is served beyond the loopback: made
// from the kernel's random source, and compared in constant time so that how
// long a refusal takes says nothing about how much of a guess was right.
#pragma once
#include <string>
#include <string_view>

// 32 hexadecimal digits (128 random bits); empty when no random bytes could
// be had.
std::string makeToken();
// Whether given equals expected; the time taken depends on the length of
// expected only.
bool tokensEqual(std::string_view given, std::string_view expected);
