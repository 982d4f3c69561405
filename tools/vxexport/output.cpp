/*
 * Text and numbers gather in one block, which goes out by write(2) on the stream's descriptor, or
 * by fwrite when the stream has none. The number writers scale a value to an integer and write its
 * digits; what does not fit that goes to std::to_chars. The first failure sticks: later writes are
 * dropped and flush() returns false, so a caller can check once, at the end.
 */
#include "output.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "platform/machine/cp437.h"

using number_digits::digitsAt;
using number_digits::kPow10;
using number_digits::scalable;
using number_digits::scaledAt;

Output::Output(std::FILE* f) : f_(f), fd_(::fileno(f)), buf_(new char[kBlock]) {
  // What the stream holds goes first.
  if (fd_ >= 0 && std::fflush(f_) != 0) fail(errno);
}

void Output::fail(int error) {
  if (!failed_) error_ = error ? error : EIO;
  failed_ = true;
}

void Output::write(const char* p, size_t n) {
  if (failed_) return;
  if (fd_ < 0) {
    // Cleared so that a short fwrite that sets no errno is reported as EIO, not as some older
    // error.
    errno = 0;
    if (std::fwrite(p, 1, n, f_) != n) fail(errno);
    return;
  }
  while (n > 0) {
    const ssize_t w = ::write(fd_, p, n);
    if (w < 0 && errno == EINTR) continue;
    // A write that takes nothing counts as a full disk; trying again could loop for ever.
    if (w <= 0) {
      fail(w < 0 ? errno : ENOSPC);
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

bool copyStream(std::FILE* from, std::FILE* to) {
  char buf[1 << 16];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, from)) > 0)
    if (std::fwrite(buf, 1, n, to) != n) return false;
  // fread gives 0 at the end and on an error alike; ferror tells them apart.
  return !std::ferror(from) && std::fflush(to) == 0;
}

void Output::drain() {
  if (used_) write(buf_.get(), used_);
  // Emptied after a failure too, so that room() and put() still have space.
  used_ = 0;
}

namespace {

// |v| scaled by 10^decimals and rounded, written with its point; trailing
// zeros of the decimals dropped when trim. |v| * 10^decimals is below 2^63
// and decimals at most 11 (writeFloat's most, for values from 1e-4).
char* writeScaled(char* p, double v, int decimals, bool trim) {
  const uint64_t m =
      static_cast<uint64_t>(static_cast<int64_t>(std::fabs(v) * kPow10[decimals] + 0.5));
  if (v < 0 && m != 0) *p++ = '-';  // no "-0" for a value that rounds to zero
  switch (decimals) {
    case 0:
      return scaledAt<0>(p, m, trim);
    case 1:
      return scaledAt<1>(p, m, trim);
    case 2:
      return scaledAt<2>(p, m, trim);
    case 3:
      return scaledAt<3>(p, m, trim);
    case 4:
      return scaledAt<4>(p, m, trim);
    case 5:
      return scaledAt<5>(p, m, trim);
    case 6:
      return scaledAt<6>(p, m, trim);
    case 7:
      return scaledAt<7>(p, m, trim);
    case 8:
      return scaledAt<8>(p, m, trim);
    case 9:
      return scaledAt<9>(p, m, trim);
    case 10:
      return scaledAt<10>(p, m, trim);
    default:
      return scaledAt<11>(p, m, trim);
  }
}

}  // namespace

char* writeFloat(char* p, float f) {
  const double v = f;
  const double a = std::fabs(v);
  if (a == 0.0) {
    *p = '0';
    return p + 1;
  }
  if (!(a >= 1e-4 && a < 1e9))  // outside the meters' ranges, or not finite
    return std::to_chars(p, p + kNumberRoom, f, std::chars_format::general, 7).ptr;
  // 49.6 has two digits before the point, so five decimals: 4960000, trimmed to 49.6. From 1e7 up
  // decimals goes negative and is taken as 0.
  int digits = 1;  // before the point
  while (digits < 10 && a >= kPow10[digits]) ++digits;
  int decimals = 7 - digits;
  // Zeros after the point are not significant: 0.00123 is below 0.1 and 0.01, so it gets 9
  // decimals.
  if (a < 1.0) {
    decimals = 7;
    for (double t = 1e-1; a < t; t /= 10) ++decimals;
  }
  return writeScaled(p, v, decimals < 0 ? 0 : decimals, true);
}

char* writeFixed(char* p, double v, int decimals) {
  if (scalable(v, decimals)) return writeScaled(p, v, decimals, false);
  return std::to_chars(p, p + kNumberRoom, v, std::chars_format::fixed, decimals).ptr;
}

char* writeRounded(char* p, double v, int decimals) {
  if (scalable(v, decimals)) return writeScaled(p, v, decimals, true);
  return writeFixed(p, v, decimals);
}

char* writeLong(char* p, long v) {
  uint64_t m = static_cast<uint64_t>(v);
  if (v < 0) {
    *p++ = '-';
    // Negated as unsigned, since the lowest long has no positive counterpart.
    m = 0 - m;
  }
  return digitsAt(p, m);
}

std::string Output::utf8(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 32 && c < 127) {
      out.push_back(ch);
      continue;
    }
    if (c < 32 || c == 127) {
      out.push_back('?');
      continue;
    }
    const char32_t u = pc::cp437ToUnicode(c);
    // Two bytes below U+0800, else three: U+00C7 becomes C3 87, U+2591 becomes E2 96 91.
    if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    }
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
  return out;
}

bool Output::flush() {
  drain();
  // Needed for a stream without a descriptor, where drain() leaves the bytes in stdio's buffer.
  if (!failed_ && std::fflush(f_) != 0) fail(errno);
  return !failed_;
}
