// Buffered output for the writers: text, numbers in the C locale's form
// whatever the host's locale, and the file's texts as UTF-8. Numbers are
// formatted here by hand, straight into the buffer: an export writes tens
// of millions of them.
#pragma once
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "number_digits.h"

// Number spellings, written at p with room for kNumberRoom bytes
// (number_digits.h); each returns the end of what it wrote.
// A channel value: the logger's 32-bit float to seven significant digits,
// which keeps every decimal the logger shows and drops the float's noise
// (49.6, not 49.600002).
char* writeFloat(char* p, float v);
// A double rounded to at most `decimals` decimals, trailing zeros dropped.
char* writeRounded(char* p, double v, int decimals);
// A double with exactly `decimals` decimals.
char* writeFixed(char* p, double v, int decimals);
char* writeLong(char* p, long v);
inline char* writeInt(char* p, long v) {
  // Most are one digit: a fix quality, a place, a count of satellites.
  if (static_cast<unsigned long>(v) < 10) {
    *p = static_cast<char>('0' + v);
    return p + 1;
  }
  return writeLong(p, v);
}
// writeFixed and writeRounded with the decimals fixed when compiled,
// writeFixedOf<D> and writeRoundedOf<D>, are in number_digits.h.

// Copies what is left of `from` to `to` and flushes `to`; false on a read
// or write error.
bool copyStream(std::FILE* from, std::FILE* to);

class Output {
 public:
  // Writes go straight to the file's descriptor in large blocks (after what
  // the stream holds already); a stream without one (a memory stream) is
  // written through stdio.
  explicit Output(std::FILE* f);
  ~Output() { flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void put(std::string_view s) {
    if (s.size() > kBlock - used_) {
      drain();
      if (s.size() > kBlock) {
        write(s.data(), s.size());
        return;
      }
    }
    std::memcpy(buf_.get() + used_, s.data(), s.size());
    used_ += s.size();
  }
  void put(char c) {
    if (used_ == kBlock) drain();
    buf_[used_++] = c;
  }
  // The numbers of writeFloat, writeRounded, writeFixed and writeInt.
  void putFloat(float v) { done(writeFloat(room(kNumberRoom), v)); }
  void putRounded(double v, int decimals) { done(writeRounded(room(kNumberRoom), v, decimals)); }
  void putFixed(double v, int decimals) { done(writeFixed(room(kNumberRoom), v, decimals)); }
  void putInt(long v) { done(writeInt(room(kNumberRoom), v)); }
  // Bytes of a data file's text (code page 437 on the field computer) as
  // UTF-8; control characters become '?'.
  static std::string utf8(std::string_view bytes);

  bool flush();  // false once a write has failed
  bool failed() const { return failed_; }
  // The errno of the write that failed.
  int error() const { return error_; }

  // For writers that format in place: room for n more bytes (n at most
  // kBlock / 4) at the end of the buffer, then the end of what was written.
  char* room(size_t n) {
    if (kBlock - used_ < n) drain();
    return buf_.get() + used_;
  }
  void done(char* end) { used_ = static_cast<size_t>(end - buf_.get()); }
  static constexpr size_t kBlock = 256 << 10;

 private:
  void drain();  // writes the buffer out
  void write(const char* p, size_t n);
  void fail(int error);

  std::FILE* f_;
  int fd_;  // -1: through stdio
  std::unique_ptr<char[]> buf_;
  size_t used_ = 0;
  bool failed_ = false;
  int error_ = 0;
};
