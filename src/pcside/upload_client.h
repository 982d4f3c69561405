// The PC's side of the upload from the logger, as a state machine with no
// input or output of its own: the caller hands it the bytes that arrive and
// the time, and it sends through a Line. vxupload drives it on a serial
// device; the simulated PC of the tests drives it on machine time.
//
// The PC leads: it calls ("$" until the logger answers "$"), starts the
// communication test ("C"), swaps speed digits with the logger, then runs
// speed trials from the slower of the two fastest speeds down to 9600 baud
// (at 9600 the logger sends "G", the PC answers "D" and both change speed;
// at the new speed each side sends "$" and the PC confirms with "#"), reads
// the catalogue (22 bytes a file, then "+") and fetches files by their line
// number in it, reading exactly the size the catalogue gives.
//
// Nothing tells where a file ends but its size, so the line must be quiet
// around every request: after the catalogue, after each file and before
// each request the client waits until nothing has come for a while. What
// comes then came unasked: it is counted and dropped, never taken as part
// of a file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pcside {

// "1 file", "2 files": a count and its noun, for messages.
std::string count(long n, const std::string& noun);

// Line speeds by the index digit the protocol names them with.
constexpr int kSpeedOfIndex[6] = {0, 115200, 57600, 38400, 19200, 9600};
constexpr int kSlowestIndex = 5;
// The index of a speed, or 0 when the protocol has none for it.
int speedIndex(int baud);

struct CatalogueEntry {
  int number = 0;     // its line in the catalogue, from 1
  std::string field;  // the 12-character name field as sent
  std::string name;   // the name field cut at its first blank, as the logger opens it
  long size = 0;      // bytes
};

// Reads one 21-character catalogue line; false when it is not one.
bool parseCatalogueLine(const std::string& line, int number, CatalogueEntry* out);
// Bytes as a terminal may show them: printable ASCII as it is, every other
// byte (control characters, DEL, bytes of 0x80 and above) as \xHH.
std::string escaped(const std::string& bytes);
// A name from the catalogue that may become a file name in a directory of
// the PC, under its escaped form: not empty, no "/" or "\", no "..", not ".".
// why says what is wrong otherwise.
bool safeFileName(const std::string& name, std::string* why);

// What the client needs of its serial line.
class Line {
 public:
  virtual ~Line() = default;
  virtual void send(const std::string& bytes) = 0;
  // Runs the line at baud from now on, once what was sent has gone out.
  virtual void setSpeed(int baud) = 0;
};

// Time limits of the PC's side (milliseconds).
struct Timings {
  int64_t repeatMs = 100;         // "$", "C" and the speed digit are repeated this often
  int64_t callMs = 120000;        // calling the logger before giving up
  int64_t testMs = 25000;         // from the logger's answer to its speed digit
  int64_t trialStartMs = 25000;   // waiting for the "G" of a trial
  int64_t trialMs = 5000;         // at a trial speed, for the logger's "$"
  int64_t catalogueMs = 10000;    // after the trial, for the catalogue's first byte
  int64_t catalogueGapMs = 3000;  // between catalogue bytes
  int64_t fileGapMs = 5000;       // between the bytes of a file (and before its first)
  int64_t echoWindowMs = 1000;    // a "$" this soon after the "#" is the trial's, not a name
  int64_t quietMs = 300;          // the line counts as quiet after this long without a byte
  int64_t settleMs = 10000;       // a line not quiet after this long is given up
};

class UploadClient {
 public:
  enum class Phase {
    Idle,
    Calling,        // "$" until the logger answers
    Testing,        // "C" and the PC's digit until the logger's digit
    AwaitingTrial,  // at 9600 baud, for "G"
    Trial,          // at the trial speed, "$" until the logger's "$"
    AwaitingCatalogue,
    Catalogue,
    Settling,  // until the line is quiet: after the catalogue, around each request
    Ready,     // the catalogue is in: files can be asked for
    Receiving,
    Failed,
  };
  enum class Failure {
    None,
    NoAnswer,      // the logger never answered the call
    NoSpeedDigit,  // it answered, but the communication test went no further
    NoTrial,       // no speed trial started
    LostTrial,     // the speed trials ended without a catalogue
    BadCatalogue,  // the catalogue is not what the logger sends
    ShortFile,     // a file stopped before its size
    NoisyLine,     // bytes kept coming unasked: the line never went quiet
  };

  // fastestIndex: the fastest speed this side supports, as an index (1 for 115200).
  UploadClient(Line& line, int fastestIndex, Timings timings = {});

  void start(int64_t nowMs);
  void received(const uint8_t* bytes, size_t n, int64_t nowMs);
  void tick(int64_t nowMs);        // time has passed
  int64_t nextDeadlineMs() const;  // when tick() next has something to do; -1: never

  // Ready: asks for catalogue entry `number` once the line is quiet; its
  // bytes go to onData, and the client is Ready again when the last has
  // come and the line is quiet once more. False when not Ready or no such
  // entry.
  bool fetch(int number, int64_t nowMs);
  // Ready: sends a request as typed ("0", "-2") that the logger answers with
  // nothing, once the line is quiet.
  bool sendRequest(const std::string& text, int64_t nowMs);

  Phase phase() const { return phase_; }
  Failure failure() const { return failure_; }
  const std::string& failureText() const { return failureText_; }
  const std::vector<CatalogueEntry>& catalogue() const { return catalogue_; }
  int loggerIndex() const { return loggerIndex_; }
  int trialIndex() const { return trial_; }
  int baud() const { return baud_; }  // the line's speed now
  long fileReceived() const { return got_; }
  long fileSize() const { return want_; }
  // Bytes that came unasked and were dropped: all of them; after the
  // catalogue; and for the last request, before it went out and after the
  // last byte of its file.
  long unaskedBytes() const { return unaskedTotal_; }
  long unaskedAfterCatalogue() const { return unaskedAfterCatalogue_; }
  long unaskedBeforeRequest() const { return unaskedBefore_; }
  long unaskedAfterFile() const { return unaskedAfter_; }

  // Bytes of the file being fetched, in order.
  std::function<void(const uint8_t* bytes, size_t n)> onData;
  // What happens, for a log ("answered", "trying 115200 baud", ...).
  std::function<void(const std::string& note)> onNote;

 private:
  void byte(uint8_t b, int64_t nowMs);
  void fail(Failure f, const std::string& text);
  void note(const std::string& text);
  void setSpeed(int baud);
  void beginTrial(int64_t nowMs);
  void trialFailed(int64_t nowMs);
  void catalogueByte(uint8_t b, int64_t nowMs);
  void awaitingCatalogueByte(uint8_t b, int64_t nowMs);
  void settle(int64_t nowMs);
  void unasked(long n);
  void quiet(int64_t nowMs);  // the line has been quiet long enough

  Line& line_;
  int fastest_;
  Timings t_;
  Phase phase_ = Phase::Idle;
  Failure failure_ = Failure::None;
  std::string failureText_;
  int64_t phaseSinceMs_ = 0;
  int64_t nextRepeatMs_ = -1;
  int64_t lastByteMs_ = 0;
  int64_t lastHashMs_ = -1;
  int loggerIndex_ = 0;
  int trial_ = 0;
  bool confirmed_ = false;
  int baud_ = 9600;
  std::string lineText_;
  std::string early_;  // bytes after the trial that may be the catalogue's start
  std::vector<CatalogueEntry> catalogue_;
  long want_ = 0, got_ = 0;
  // Settling: since when, and what goes out once the line is quiet (empty:
  // nothing, Ready then).
  int64_t settleSinceMs_ = 0;
  std::string request_;
  long requestSize_ = 0;
  bool afterCatalogue_ = false;  // this settling follows the catalogue
  bool beforeRequest_ = false;   // ... precedes a request
  long unaskedAfterCatalogue_ = 0, unaskedBefore_ = 0, unaskedAfter_ = 0, unaskedTotal_ = 0;
  long unaskedWaiting_ = 0;  // while Ready, before the next request
};

const char* phaseName(UploadClient::Phase p);

}  // namespace pcside
