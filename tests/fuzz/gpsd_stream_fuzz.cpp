// Arbitrary bytes from gpsd, through the filter of the gpsd endpoint that
// passes on to the GPS reader only whole NMEA sentences (JSON reports, line
// noise and sentences cut short or damaged are dropped). What comes out is
// whole sentences only, each a line that came in, in the order they came:
// "$", printable characters, the checksum right where there is one, at most
// the reader's 197 characters, CR LF. How the bytes are cut into reads
// (all at once, a byte at a time, pieces of any length) changes nothing,
// and a new connection forgets the line begun on the one before.
//
// Input: a byte for the pieces' lengths, a byte for where the connection is
// made again (0: never; else that many 256ths into the bytes), then gpsd's
// bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "platform/host/gpsd_stream.h"

namespace {

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One sentence passed on, without its CR LF, as the filter promises it.
bool promised(std::string_view s) {
  if (s.empty() || s[0] != '$' || s.size() > pc::kGpsdSentenceMax) return false;
  unsigned sum = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 32 || c > 126) return false;
    if (c == '*')
      return i + 3 == s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0 &&
             static_cast<unsigned>(hex(s[i + 1]) * 16 + hex(s[i + 2])) == sum;
    sum ^= c;
  }
  return true;
}

// The whole lines of bytes (those a line feed ends), without their line
// end (LF, or CR LF).
std::vector<std::string_view> wholeLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  for (size_t at = 0, lf; (lf = bytes.find('\n', at)) != std::string_view::npos; at = lf + 1) {
    std::string_view line = bytes.substr(at, lf - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

// The sentences out holds, each checked as promised and as one of the
// lines that came in, after the one before it.
void checkSentences(const std::string& out, std::string_view in) {
  const std::vector<std::string_view> lines = wholeLines(in);
  size_t next = 0;
  for (size_t at = 0; at < out.size();) {
    const size_t end = out.find("\r\n", at);
    FUZZ_CHECK(end != std::string::npos);
    const std::string_view s = std::string_view(out).substr(at, end - at);
    FUZZ_CHECK(promised(s));
    while (next < lines.size() && lines[next] != s) ++next;
    FUZZ_CHECK(next < lines.size());
    ++next;
    at = end + 2;
  }
}

// The filter fed one connection's bytes in pieces: all at once (step 0),
// a byte at a time (step 1), or pieces of lengths drawn from key.
void feedPieces(pc::GpsdSentences& filter, std::string_view bytes, int step, uint8_t key,
                std::string* out) {
  uint32_t state = key * 2654435761u + 1;
  for (size_t at = 0; at < bytes.size();) {
    size_t n = bytes.size() - at;
    if (step == 1) n = 1;
    if (step == 2) {
      state = state * 1103515245u + 12345u;
      n = std::min<size_t>(n, 1 + (state >> 16) % (key + 1u));
    }
    filter.feed(reinterpret_cast<const uint8_t*>(bytes.data()) + at, n, out);
    at += n;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t key = in.byte();
  const uint8_t again = in.byte();
  const std::string bytes = in.rest();
  const size_t cut = again ? bytes.size() * again / 256 : bytes.size();
  const std::string_view first = std::string_view(bytes).substr(0, cut);
  const std::string_view second = std::string_view(bytes).substr(cut);

  // Each connection on a filter of its own, its bytes at once.
  std::string expected;
  for (std::string_view connection : {first, second}) {
    pc::GpsdSentences fresh;
    std::string out;
    feedPieces(fresh, connection, 0, key, &out);
    checkSentences(out, connection);
    expected += out;
  }
  // One filter for both, made new between them, whatever the pieces.
  for (int step = 0; step < 3; ++step) {
    pc::GpsdSentences filter;
    std::string out;
    feedPieces(filter, first, step, key, &out);
    if (again) filter.reset();
    feedPieces(filter, second, step, key, &out);
    FUZZ_CHECK(out == expected);
  }
  return 0;
}
