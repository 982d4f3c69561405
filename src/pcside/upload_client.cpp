/*
 * Runs the PC's side of a serial dialogue with a logger as a state machine: the call, the speed
 * trials, the catalogue, then one file or request at a time. The caller feeds it arriving bytes
 * through received() and the passing of time through tick(), and nextDeadlineMs() tells it when
 * tick() is next due. All three depend on phase_, so a new phase needs a place in each of them.
 * After the catalogue, and before and after each request, the line has to fall quiet in Settling;
 * the flags afterCatalogue_ and beforeRequest_ tell quiet() what to do next.
 */
#include "pcside/upload_client.h"

#include <algorithm>

namespace pcside {

namespace {
// An entry without its line feed: 12 characters of name, then 9 of size.
constexpr size_t kEntryChars = 21;
constexpr size_t kNameChars = 12;
constexpr size_t kMostEntries = 100000;  // a catalogue longer than this is not a logger's
constexpr size_t kEarlyKept = 4096;      // bytes kept while looking for the catalogue's start
}  // namespace

// A line feed comes out as \x0A, while a backslash passes unchanged, so the result is unambiguous
// only for input without backslashes.
std::string escaped(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type keeps bytes from 128 up positive; as negative values they would index
  // outside kHex.
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string count(long n, const std::string& noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// Index 0 is no speed, so it serves as the answer for a baud rate that is not in the table.
int speedIndex(int baud) {
  for (int i = 1; i <= kSlowestIndex; ++i)
    if (kSpeedOfIndex[i] == baud) return i;
  return 0;
}

// Leaves *out untouched when it returns false, since the entry is written only after every check
// has passed.
bool parseCatalogueLine(const std::string& line, int number, CatalogueEntry* out) {
  if (line.size() != kEntryChars) return false;
  long size = 0;
  bool digits = false;
  for (size_t i = kNameChars; i < kEntryChars; ++i) {
    const char c = line[i];
    // Blanks may only lead: "     1234" gives 1234, but a blank after the first digit fails the
    // test below. With nine places the size stays under 1,000,000,000 and fits a 32-bit long.
    if (c == ' ' && !digits) continue;
    if (c < '0' || c > '9') return false;
    size = size * 10 + (c - '0');
    digits = true;
  }
  if (!digits) return false;
  out->number = number;
  out->field = line.substr(0, kNameChars);
  // Without a blank in the field, find() gives npos and the name is all 12 characters. A field
  // that begins with a blank gives an empty name.
  out->name = out->field.substr(0, out->field.find(' '));
  out->size = size;
  return true;
}

bool safeFileName(const std::string& name, std::string* why) {
  auto refuse = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (name.empty()) return refuse("the name is empty");
  // Control characters and bytes above ASCII are harmless once escaped;
  // a backslash stays refused so that every one in a stored name is an escape's.
  for (unsigned char c : name)
    if (c == '/' || c == '\\') return refuse("the name holds a path separator");
  // This refuses two dots anywhere, so "a..b" is turned down too.
  if (name.find("..") != std::string::npos) return refuse("the name holds \"..\"");
  if (name == ".") return refuse("the name is \".\"");
  return true;
}

const char* phaseName(UploadClient::Phase p) {
  switch (p) {
    case UploadClient::Phase::Idle:
      return "idle";
    case UploadClient::Phase::Calling:
      return "calling the logger";
    case UploadClient::Phase::Testing:
      return "communication test";
    case UploadClient::Phase::AwaitingTrial:
      return "waiting for a speed trial";
    case UploadClient::Phase::Trial:
      return "speed trial";
    case UploadClient::Phase::AwaitingCatalogue:
      return "waiting for the catalogue";
    case UploadClient::Phase::Catalogue:
      return "reading the catalogue";
    case UploadClient::Phase::Settling:
      return "waiting for the line to go quiet";
    case UploadClient::Phase::Ready:
      return "ready";
    case UploadClient::Phase::Receiving:
      return "receiving a file";
    case UploadClient::Phase::Failed:
      return "failed";
  }
  return "?";
}

UploadClient::UploadClient(Line& line, int fastestIndex, Timings timings)
    : line_(line), fastest_(std::clamp(fastestIndex, 1, kSlowestIndex)), t_(timings) {}

void UploadClient::note(const std::string& text) {
  if (onNote) onNote(text);
}

// Once the phase is Failed, byte() ignores what arrives, tick() does nothing and nextDeadlineMs()
// returns -1.
void UploadClient::fail(Failure f, const std::string& text) {
  phase_ = Phase::Failed;
  failure_ = f;
  failureText_ = text;
  nextRepeatMs_ = -1;
}

void UploadClient::setSpeed(int baud) {
  if (baud == baud_) return;
  line_.setSpeed(baud);
  baud_ = baud;
}

// The line's speed is not set here: the call goes out at whatever speed the line already has.
void UploadClient::start(int64_t nowMs) {
  phase_ = Phase::Calling;
  phaseSinceMs_ = nowMs;
  line_.send("$");
  nextRepeatMs_ = nowMs + t_.repeatMs;
}

void UploadClient::beginTrial(int64_t nowMs) {
  // The speed has to change before the "$" below, which tests the line at the trial speed.
  setSpeed(kSpeedOfIndex[trial_]);
  note("trying " + std::to_string(baud_) + " baud");
  phase_ = Phase::Trial;
  phaseSinceMs_ = nowMs;
  confirmed_ = false;
  line_.send("$");
  nextRepeatMs_ = nowMs + t_.repeatMs;
}

// Goes back to the slowest speed, where the logger's next "G" is awaited, and moves on to the next
// slower index. It serves both a trial without an answer and a confirmed one that no catalogue
// followed.
void UploadClient::trialFailed(int64_t nowMs) {
  note("no answer at " + std::to_string(baud_) + " baud");
  setSpeed(kSpeedOfIndex[kSlowestIndex]);
  phaseSinceMs_ = nowMs;
  nextRepeatMs_ = -1;
  confirmed_ = false;
  if (trial_ < kSlowestIndex) {
    ++trial_;
    phase_ = Phase::AwaitingTrial;
  } else {
    phase_ = Phase::AwaitingCatalogue;  // the logger goes on at 9600 baud all the same
  }
}

void UploadClient::settle(int64_t nowMs) {
  phase_ = Phase::Settling;
  settleSinceMs_ = nowMs;
  nextRepeatMs_ = -1;
}

// Sorts stray bytes by when they came. Those that arrive in Ready are held in unaskedWaiting_
// until the next request takes them over as its "before" count.
void UploadClient::unasked(long n) {
  unaskedTotal_ += n;
  if (phase_ == Phase::Ready)
    unaskedWaiting_ += n;  // before the next request, whenever it comes
  else if (afterCatalogue_)
    unaskedAfterCatalogue_ += n;
  else if (beforeRequest_)
    unaskedBefore_ += n;
  else
    unaskedAfter_ += n;
}

void UploadClient::quiet(int64_t nowMs) {
  if (beforeRequest_) {
    beforeRequest_ = false;
    // The request leaves only now that the line is quiet, so that late stray bytes are not taken
    // for the start of the file.
    line_.send(request_);
    got_ = 0;
    want_ = requestSize_;
    // The gap limit in tick() counts from here; measured from the last byte before the request, it
    // could run out at once.
    lastByteMs_ = nowMs;
    // With nothing to receive, Receiving would wait for bytes that need not come and end as a
    // short file after fileGapMs.
    if (want_ > 0)
      phase_ = Phase::Receiving;
    else
      settle(nowMs);  // nothing comes for it; whatever does is unasked
    return;
  }
  if (afterCatalogue_) {
    afterCatalogue_ = false;
    note("catalogue of " + count(static_cast<long>(catalogue_.size()), "file"));
  }
  phase_ = Phase::Ready;
}

void UploadClient::catalogueByte(uint8_t b, int64_t nowMs) {
  // Every entry is 21 characters and a line feed, whatever its name holds;
  // a "+" where an entry would begin ends the catalogue.
  if (lineText_.empty() && b == '+') {
    afterCatalogue_ = true;
    settle(nowMs);
    return;
  }
  if (lineText_.size() < kEntryChars) {
    lineText_ += static_cast<char>(b);
    return;
  }
  // The position in the catalogue, from 1, is also the number that fetch() sends to ask for the
  // file.
  const int number = static_cast<int>(catalogue_.size()) + 1;
  if (b != '\n') {
    fail(Failure::BadCatalogue, "catalogue line " + std::to_string(number) + " is too long: \"" +
                                    escaped(lineText_ + static_cast<char>(b)) + "\"");
    return;
  }
  CatalogueEntry e;
  if (!parseCatalogueLine(lineText_, number, &e)) {
    fail(Failure::BadCatalogue, "catalogue line " + std::to_string(number) + " is not a file: \"" +
                                    escaped(lineText_) + "\"");
    return;
  }
  catalogue_.push_back(e);
  lineText_.clear();
  if (catalogue_.size() > kMostEntries) fail(Failure::BadCatalogue, "the catalogue has no end");
}

// After the trial the catalogue's first entry may follow noise (the logger's
// next "G", heard at the trial speed): the catalogue begins with the first
// whole entry, whatever byte its name begins with.
void UploadClient::awaitingCatalogueByte(uint8_t b, int64_t nowMs) {
  // Later than the echo window, or without a confirmed trial, a "$" is kept like any other byte,
  // since a name may begin with it.
  if (b == '$' && confirmed_ && nowMs - lastHashMs_ <= t_.echoWindowMs) {
    line_.send("#");  // the logger's "$" until it has read the "#"
    lastHashMs_ = nowMs;
    return;
  }
  if (b == '+' && early_.empty()) {  // a catalogue without files
    phase_ = Phase::Catalogue;
    catalogueByte(b, nowMs);
    return;
  }
  early_ += static_cast<char>(b);
  // Tests the 21 characters before each line feed. With 30 bytes kept, the entry is taken from
  // offset 8 to 28 and the line feed is at 29; if it does not parse, gathering goes on.
  if (early_.size() > kEntryChars && b == '\n') {
    const std::string entry = early_.substr(early_.size() - kEntryChars - 1, kEntryChars);
    CatalogueEntry e;
    if (parseCatalogueLine(entry, 1, &e)) {
      catalogue_.push_back(e);
      early_.clear();
      lineText_.clear();
      phase_ = Phase::Catalogue;
      return;
    }
  }
  // Keeping the last 21 characters means that an entry cut by the trimming is still found when its
  // line feed comes.
  if (early_.size() > kEarlyKept) early_.erase(0, early_.size() - kEntryChars);
}

void UploadClient::byte(uint8_t b, int64_t nowMs) {
  switch (phase_) {
    case Phase::Calling:
      if (b == '$') {
        note("the logger answered");
        line_.send("C");
        phase_ = Phase::Testing;
        phaseSinceMs_ = nowMs;
        nextRepeatMs_ = nowMs + t_.repeatMs;
      }
      break;
    case Phase::Testing:
      if (b >= '1' && b <= '5') {
        loggerIndex_ = b - '0';
        line_.send("$");
        // A higher index is a slower speed, so the larger one is a speed both sides can manage: 2
        // here and 4 from the logger start the trials at 4.
        trial_ = std::max(fastest_, loggerIndex_);
        note("the logger can do " + std::to_string(kSpeedOfIndex[loggerIndex_]) + " baud");
        phase_ = Phase::AwaitingTrial;
        phaseSinceMs_ = nowMs;
        nextRepeatMs_ = -1;
      }
      break;
    case Phase::AwaitingTrial:
      if (b >= '1' && b <= '5') {
        line_.send("$");  // the logger repeats its digit until it hears this
      } else if (b == 'G') {
        // The "D" is sent before beginTrial() changes the speed, as the logger's "G" was heard at
        // the present one.
        line_.send("D");
        beginTrial(nowMs);
      }
      break;
    case Phase::Trial:
      if (b == '$') {
        line_.send("#");
        confirmed_ = true;
        lastHashMs_ = nowMs;
        note("line speed " + std::to_string(baud_) + " baud");
        phase_ = Phase::AwaitingCatalogue;
        phaseSinceMs_ = nowMs;
        nextRepeatMs_ = -1;
      }
      break;
    case Phase::AwaitingCatalogue:
      awaitingCatalogueByte(b, nowMs);
      break;
    case Phase::Catalogue:
      catalogueByte(b, nowMs);
      break;
    case Phase::Settling:
    case Phase::Ready:
      unasked(1);
      break;
    default:
      break;  // nothing is expected: a stray byte means nothing
  }
}

void UploadClient::received(const uint8_t* bytes, size_t n, int64_t nowMs) {
  if (n) lastByteMs_ = nowMs;
  for (size_t i = 0; i < n;) {
    if (phase_ == Phase::Receiving) {
      // Takes no more than the file still lacks. With 90 of 100 bytes in and a block of 25, onData
      // gets 10; settle() then changes the phase, and the other 15 go through byte() as unasked.
      const size_t k = std::min(n - i, static_cast<size_t>(want_ - got_));
      if (onData) onData(bytes + i, k);
      got_ += static_cast<long>(k);
      i += k;
      if (got_ == want_) settle(nowMs);
      continue;
    }
    byte(bytes[i++], nowMs);
  }
}

void UploadClient::tick(int64_t nowMs) {
  const int64_t in = nowMs - phaseSinceMs_;
  const bool repeat = nextRepeatMs_ >= 0 && nowMs >= nextRepeatMs_;
  // Counted from now rather than from the time it was due, so a late tick() sends one repeat and
  // not a burst.
  if (repeat) nextRepeatMs_ = nowMs + t_.repeatMs;
  switch (phase_) {
    case Phase::Calling:
      if (in >= t_.callMs)
        fail(Failure::NoAnswer,
             "the logger did not answer the call: start Upload Files on it; a logger still "
             "waiting for file selections (\"Waiting for file selection in PC\") "
             "needs Esc, then Upload Files again");
      else if (repeat)
        line_.send("$");
      break;
    case Phase::Testing:
      if (in >= t_.testMs)
        fail(Failure::NoSpeedDigit, "the logger answered but sent no speed");
      else if (repeat)
        line_.send(std::string("C") + static_cast<char>('0' + fastest_));
      break;
    case Phase::AwaitingTrial:
      if (in >= t_.trialStartMs) fail(Failure::NoTrial, "the logger started no speed trial");
      break;
    case Phase::Trial:
      if (in >= t_.trialMs)
        trialFailed(nowMs);
      else if (repeat)
        line_.send("$");
      break;
    case Phase::AwaitingCatalogue:
      // Each "#" sent again extends the wait. One left from an earlier trial is older than
      // phaseSinceMs_ and has no effect.
      if (nowMs - std::max(phaseSinceMs_, lastHashMs_) >= t_.catalogueMs) {
        if (confirmed_ && trial_ < kSlowestIndex)
          trialFailed(nowMs);  // the logger did not take the "#": its next trial comes
        else if (early_.find('\n') != std::string::npos)
          fail(Failure::BadCatalogue,
               "the catalogue is not what the logger sends: \"" + escaped(early_) + "\"");
        else
          fail(Failure::LostTrial, "the speed trials ended without a catalogue");
        // Cleared after the message has quoted it, and before another trial: leftover noise would
        // keep a lone "+" from being seen as an empty catalogue.
        early_.clear();
      }
      break;
    case Phase::Catalogue:
      if (nowMs - lastByteMs_ >= t_.catalogueGapMs)
        fail(Failure::BadCatalogue,
             "the catalogue stopped after " + count(static_cast<long>(catalogue_.size()), "file"));
      break;
    case Phase::Receiving:
      if (nowMs - lastByteMs_ >= t_.fileGapMs)
        fail(Failure::ShortFile, "the file stopped after " + std::to_string(got_) + " of " +
                                     std::to_string(want_) + " bytes");
      break;
    case Phase::Settling:
      // Every byte restarts the quiet time but not the overall limit, so a line that keeps
      // chattering fails after settleMs instead of holding the client here for good.
      if (nowMs - std::max(settleSinceMs_, lastByteMs_) >= t_.quietMs)
        quiet(nowMs);
      else if (nowMs - settleSinceMs_ >= t_.settleMs)
        fail(Failure::NoisyLine,
             "the line does not go quiet: " + count(unaskedTotal_, "byte") + " came unasked");
      break;
    default:
      break;
  }
}

// Has to mirror the limits in tick(): a limit changed in one place only would wake the caller too
// late or for nothing. Returns -1 when no time limit is running.
int64_t UploadClient::nextDeadlineMs() const {
  auto soonest = [&](int64_t limit) {
    return nextRepeatMs_ >= 0 ? std::min(nextRepeatMs_, limit) : limit;
  };
  switch (phase_) {
    case Phase::Calling:
      return soonest(phaseSinceMs_ + t_.callMs);
    case Phase::Testing:
      return soonest(phaseSinceMs_ + t_.testMs);
    case Phase::AwaitingTrial:
      return phaseSinceMs_ + t_.trialStartMs;
    case Phase::Trial:
      return soonest(phaseSinceMs_ + t_.trialMs);
    case Phase::AwaitingCatalogue:
      return std::max(phaseSinceMs_, lastHashMs_) + t_.catalogueMs;
    case Phase::Catalogue:
      return lastByteMs_ + t_.catalogueGapMs;
    case Phase::Receiving:
      return lastByteMs_ + t_.fileGapMs;
    case Phase::Settling:
      return std::min(std::max(settleSinceMs_, lastByteMs_) + t_.quietMs,
                      settleSinceMs_ + t_.settleMs);
    default:
      return -1;
  }
}

// Only queues the request: quiet() sends it once the line has settled. Returns false, changing
// nothing, outside Ready or for a number not in the catalogue.
bool UploadClient::fetch(int number, int64_t nowMs) {
  if (phase_ != Phase::Ready || number < 1 || number > static_cast<int>(catalogue_.size()))
    return false;
  request_ = std::to_string(number) + "+";
  requestSize_ = catalogue_[static_cast<size_t>(number - 1)].size;
  want_ = requestSize_;
  got_ = 0;
  unaskedBefore_ = unaskedWaiting_;
  unaskedWaiting_ = unaskedAfter_ = 0;
  beforeRequest_ = true;
  settle(nowMs);
  return true;
}

bool UploadClient::sendRequest(const std::string& text, int64_t nowMs) {
  if (phase_ != Phase::Ready) return false;
  request_ = text + "+";
  // A size of 0 makes quiet() skip Receiving, so whatever the logger sends in reply is counted as
  // unasked and never reaches onData.
  requestSize_ = 0;
  want_ = got_ = 0;
  unaskedBefore_ = unaskedWaiting_;
  unaskedWaiting_ = unaskedAfter_ = 0;
  beforeRequest_ = true;
  settle(nowMs);
  return true;
}

}  // namespace pcside
