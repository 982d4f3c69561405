// Buffered output for the writers: text, numbers in the C locale's form
// whatever the host's locale, and the file's texts as UTF-8. Numbers are
// formatted here by hand: an export writes tens of millions of them.
#pragma once
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

class Output {
 public:
  explicit Output(std::FILE* f) : f_(f) {}
  ~Output() { flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void put(std::string_view s) {
    if (s.size() > kBlock - used_) {
      flush();
      if (s.size() > kBlock) {
        write(s.data(), s.size());
        return;
      }
    }
    std::memcpy(buf_ + used_, s.data(), s.size());
    used_ += s.size();
  }
  void put(char c) {
    if (used_ == kBlock) flush();
    buf_[used_++] = c;
  }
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
  void write(const char* p, size_t n);
  // |v| scaled by 10^decimals and rounded, written with its point;
  // trailing zeros of the decimals dropped when trim.
  void putScaled(double v, int decimals, bool trim);

  std::FILE* f_;
  char buf_[kBlock];
  size_t used_ = 0;
  bool failed_ = false;
};
