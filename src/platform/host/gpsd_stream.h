// Speaking to gpsd: where it is ("gpsd[:HOST[:PORT][:DEVICE]]"), what to ask
// it for, and what of its answer reaches the GPS port.
//
// Asked for NMEA, gpsd sends the receiver's sentences between JSON reports
// of its own (VERSION, DEVICES, WATCH, ERROR). Only whole NMEA sentences pass
// on, each ended by CR LF, so that the GPS reader never sees a JSON line, a
// sentence cut short, line noise or a sentence whose checksum is wrong.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

struct GpsdAddress {
  std::string host = "localhost";
  int port = 2947;
  std::string device;  // empty: every device gpsd serves
};

// Reads "gpsd", "gpsd:HOST", "gpsd:HOST:PORT", "gpsd:HOST:PORT:DEVICE",
// "gpsd:HOST:DEVICE" or "gpsd:DEVICE" (a DEVICE starts with "/"; an IPv6 HOST
// is written in brackets; an empty HOST or PORT is the default). False, and
// why, for anything else.
bool parseGpsdEndpoint(const std::string& text, GpsdAddress* address, std::string* error);

// "gpsd at localhost:2947", with the device where one is named: for messages.
std::string describeGpsd(const GpsdAddress& address);

// The command line that asks for raw NMEA (of the device, where one is
// named), or that stops the reports; ends in a line feed.
std::string gpsdWatchCommand(bool enable, const std::string& device);

// A line (without its line end) that is one whole NMEA sentence: "$", an
// address of letters and digits, fields of printable characters without
// NMEA's reserved ones, and a checksum "*hh" that matches where there is one
// (gpsd passes on a receiver's sentences without one); at most the GPS
// reader's 197 characters.
bool isWholeNmeaSentence(std::string_view line);

// The longest sentence passed on: what the GPS reader keeps whole.
constexpr size_t kGpsdSentenceMax = 197;

// gpsd's output, line by line, split wherever the reads fall.
class GpsdSentences {
 public:
  // Appends the whole NMEA sentences that the bytes complete to out, each
  // with CR LF; the rest is dropped.
  void feed(const uint8_t* bytes, size_t n, std::string* out);
  // Forgets a line begun (a new connection).
  void reset();

 private:
  std::string line_;
  bool overlong_ = false;  // the line began is past any sentence's length: dropped
};

}  // namespace pc
