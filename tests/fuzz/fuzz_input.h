// Taking values off the front of a fuzzer's input: each take consumes what
// it reads, and an exhausted input yields zeros and empty strings.
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// A property of the code under test: when it fails, says which and stops.
#define FUZZ_CHECK(ok)                                                             \
  do {                                                                             \
    if (!(ok)) {                                                                   \
      std::fprintf(stderr, "check failed: %s (%s:%d)\n", #ok, __FILE__, __LINE__); \
      __builtin_trap();                                                            \
    }                                                                              \
  } while (0)

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : p_(data), left_(size) {}
  bool empty() const { return left_ == 0; }
  size_t left() const { return left_; }
  uint8_t byte() {
    if (left_ == 0) return 0;
    --left_;
    return *p_++;
  }
  // Up to n bytes.
  std::string bytes(size_t n) {
    if (n > left_) n = left_;
    std::string s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    left_ -= n;
    return s;
  }
  std::string rest() { return bytes(left_); }
  // The bytes up to the next pause mark (0xFF, which no NMEA sentence or
  // protocol byte of the logger holds) and the pause after them, in the
  // mark's next byte (0 when the input ends first).
  std::string piece(int* pause) {
    std::string s;
    *pause = 0;
    while (left_ > 0) {
      const uint8_t b = byte();
      if (b == 0xFF) {
        *pause = byte();
        break;
      }
      s += static_cast<char>(b);
    }
    return s;
  }

 private:
  const uint8_t* p_;
  size_t left_;
};

// A folder of this process's own, removed when it ends: in memory where the
// host has a file system there (a file synced to disk costs milliseconds,
// the whole of an input's time), else under /tmp.
inline const std::string& fuzzScratchDir() {
  static const std::string dir = [] {
    char tmpl[] = "/dev/shm/fieldlogger-fuzz-XXXXXX";
    char fallback[] = "/tmp/fieldlogger-fuzz-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    if (!made) made = ::mkdtemp(fallback);
    if (!made) std::abort();
    static const std::string keep = made;
    std::atexit([] { std::filesystem::remove_all(keep); });
    return std::string(made);
  }();
  return dir;
}
