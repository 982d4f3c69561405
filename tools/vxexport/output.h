// Buffered output for the writers: text, numbers in the C locale's form
// whatever the host's locale, and the file's texts as UTF-8.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

class Output {
 public:
  explicit Output(std::FILE* f) : f_(f) { buf_.reserve(kBlock + 4096); }
  ~Output() { flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void put(std::string_view s) {
    buf_.append(s);
    if (buf_.size() >= kBlock) flush();
  }
  void put(char c) { buf_.push_back(c); }
  // A channel value: the logger's 32-bit float to seven significant digits,
  // which keeps every decimal the logger shows and drops the float's noise
  // (49.6, not 49.600002).
  void putFloat(float v);
  // A double rounded to at most `decimals` decimals, trailing zeros dropped.
  void putRounded(double v, int decimals);
  // A double with exactly `decimals` decimals.
  void putFixed(double v, int decimals);
  void putInt(long v);
  // Bytes of a data file's text (code page 437 on the field computer) as
  // UTF-8; control characters become '?'.
  static std::string utf8(std::string_view bytes);

  bool flush();  // false once a write has failed
  bool failed() const { return failed_; }

 private:
  static constexpr size_t kBlock = 1 << 16;
  std::FILE* f_;
  std::string buf_;
  bool failed_ = false;
};
