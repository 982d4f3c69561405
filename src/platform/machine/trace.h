// The trace of a session (--trace=FILE): every byte each port receives and
// sends, the ports' line events, the operator's keys, all with their machine
// time, and what the session found on disk; and beside it, in FILE.expect,
// what the session left: the screen when the last key was pressed and every
// file it wrote. A trace replays on the simulated machine as a regression
// test, and a traced port plays back as the endpoint "sim:replay:FILE".
//
// The format is plain text, one item a line (README, "Traces"):
//
//   # field logger trace 1
//   edition VX57alg
//   wall 2026-03-05 09:40:00.000     local time at machine time 0
//   port COM1 /dev/ttyUSB0           what a port was bound to
//   file "VX57.INI" "0\r\n2\r\n"     a file the session read and had not written
//   found "030509A.R57" 1232         a file a search found that the session had not written
//   1520 key 13                      a key at machine time 1520 ms (an extended key: key 0 63)
//   1612 COM1 < "T$-0123\r\n"        bytes the port received
//   1700 COM1 > "$"                  bytes the port sent
//   1000 COM1 open 9600 8N1          also: line 19200 7E2, refused 57600 8N1, close, dsr on, dsr
//   off 96000 end
//
// Texts are in double quotes with C escapes (\r \n \t \0 \\ \" \xHH).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// Starts the trace; the machine must be set up (ports bound, a backend).
bool startTrace(const std::string& path, const std::string& edition, std::string* error);
// Writes the end, FILE.expect, and closes the trace (safe to call without one).
void stopTrace();
bool tracing();

// A key the front end hands the program (does nothing while no trace runs).
// The trace sees the ports, the files and the machine's wakes for itself.
void traceKey(bool extended, int code, int64_t ms);

// A trace read back.
struct TraceEvent {
  int64_t ms = 0;
  enum Kind { Key, Received, Sent, PortEvent, Wake, End } kind = End;
  int port = -1;  // 0..3 for the port kinds
  bool extended = false;
  int code = 0;      // the key
  std::string text;  // the bytes, or the port event ("open 9600 8N1", "dsr on")
};
struct TraceFile {
  std::string name;
  std::string content;
};
struct Trace {
  std::string edition;
  int64_t wallStartMs = 0;
  std::string ports[4];
  std::vector<TraceFile> files;                     // read: the disk before the session
  std::vector<std::pair<std::string, long>> found;  // seen by a search: name, size
  std::vector<TraceEvent> events;                   // in time order
};
bool readTrace(const std::string& path, Trace* out, std::string* error);

// What the session left (FILE.expect).
struct TraceExpect {
  int64_t screenAtMs = -1;
  std::vector<std::string> screen;  // the rows as code page 437 bytes
  std::vector<TraceFile> files;
};
bool readTraceExpect(const std::string& path, TraceExpect* out, std::string* error);

// The quoting of trace texts.
std::string traceQuote(const std::string& bytes);
bool traceUnquote(const std::string& text, size_t* pos, std::string* out);

}  // namespace pc
