#include "token.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

std::string makeToken() {
  unsigned char bytes[16];
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::string();
    got += static_cast<size_t>(n);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string t;
  for (unsigned char b : bytes) {
    t += kHex[b >> 4];
    t += kHex[b & 15];
  }
  return t;
}

bool tokensEqual(std::string_view given, std::string_view expected) {
  // Every byte of expected is looked at, whatever given holds; the lengths
  // are folded into the same difference.
  uint8_t diff = given.size() == expected.size() ? 0 : 1;
  for (size_t i = 0; i < expected.size(); ++i) {
    const uint8_t g = i < given.size() ? static_cast<uint8_t>(given[i]) : 0;
    diff |= static_cast<uint8_t>(g ^ static_cast<uint8_t>(expected[i]));
  }
  // Keeps the compiler from stopping at the first difference.
  volatile uint8_t settled = diff;
  return settled == 0 && !expected.empty();
}
