/*
 * Plays the far end of a serial line on the machine's virtual clock. Input moves through three
 * stages: streams produce strings when they fall due, these join the time-sorted chunks, and
 * chunks that have started become single bytes with arrival times in microseconds, which read()
 * hands over. This happens lazily, whenever the line is read, opened or changes speed, so the next
 * event has to be worked out from all three stages. Output goes through the transmit wire, which
 * sets its pace, and is recorded with the time it reaches the far end.
 */
#include "scripted_line.h"

#include <algorithm>
#include <cstring>

#include "platform/machine/machine.h"

namespace {
int64_t machineNow() {
  return pc::backend().nowMs();
}
}  // namespace

ScriptedLine& ScriptedLine::sendAt(int64_t ms, const std::string& bytes) {
  if (bytes.empty()) return *this;
  // upper_bound puts a chunk behind those with the same time, so strings sent for one moment
  // arrive in the order of the calls.
  auto at = std::upper_bound(chunks_.begin(), chunks_.end(), ms,
                             [](int64_t t, const Chunk& c) { return t < c.atMs; });
  chunks_.insert(at, Chunk{ms, bytes});
  return *this;
}

ScriptedLine& ScriptedLine::send(const std::string& bytes) {
  return sendAt(machineNow(), bytes);
}

ScriptedLine& ScriptedLine::sendAfter(int64_t delayMs, const std::string& bytes) {
  return sendAt(machineNow() + delayMs, bytes);
}

int ScriptedLine::every(int64_t periodMs, std::function<std::string(int)> make, int count,
                        int64_t startMs) {
  // A period of 0 would keep the loop in materialise() from ever getting past nowMs on an endless
  // stream.
  if (periodMs < 1) periodMs = 1;
  int64_t start = startMs >= 0 ? startMs : machineNow() + periodMs;
  int id = nextStreamId_++;
  streams_.push_back(Stream{id, start, periodMs, 0, count, std::move(make)});
  return id;
}

void ScriptedLine::stopStream(int id) {
  std::erase_if(streams_, [id](const Stream& s) { return s.id == id; });
}

void ScriptedLine::stopStreams() {
  streams_.clear();
}

// Strings that a stream has yet to make are not counted.
size_t ScriptedLine::undelivered() const {
  size_t n = onWire_.size();
  for (const auto& c : chunks_) n += c.bytes.size();
  return n;
}

// Streams go first, so that their strings are sorted in among the chunks before any chunk gets its
// byte times. make must not start or stop streams, as streams_ is being walked here.
void ScriptedLine::materialise(int64_t nowMs) {
  for (auto& s : streams_) {
    while (s.remaining != 0 && s.nextMs <= nowMs) {
      std::string text = s.make(s.index);
      int64_t at = s.nextMs;
      ++s.index;
      s.nextMs += s.periodMs;
      if (s.remaining > 0) --s.remaining;
      sendAt(at, text);
    }
  }
  std::erase_if(streams_, [](const Stream& s) { return s.remaining == 0; });
  const int64_t byte = pc::byteTimeUs(line_.baud);
  while (!chunks_.empty() && chunks_.front().atMs <= nowMs) {
    const Chunk& c = chunks_.front();
    for (unsigned char b : c.bytes) {
      // A byte starts at its chunk's time or queues behind the one before. With a byte time of
      // 1000 us, "AB" at 5 ms arrives at 5000 and 6000 us, and another chunk for 5 ms begins at
      // 7000.
      lastArrivalUs_ = std::max(c.atMs * 1000, lastArrivalUs_ + byte);
      onWire_.push_back(Byte{lastArrivalUs_, b});
    }
    chunks_.erase(chunks_.begin());
  }
}

// Missed stream strings are skipped without calling make, but still use up index and count. With
// strings due at 0, 100 and 200 ms and an open at 250, the next is make(3) at 300.
void ScriptedLine::dropBefore(int64_t nowMs) {
  for (auto& s : streams_) {
    while (s.remaining != 0 && s.nextMs < nowMs) {
      ++s.index;
      s.nextMs += s.periodMs;
      if (s.remaining > 0) --s.remaining;
    }
  }
  std::erase_if(streams_, [](const Stream& s) { return s.remaining == 0; });
  materialise(nowMs);
  while (!onWire_.empty() && onWire_.front().atUs < nowMs * 1000) onWire_.pop_front();
}

void ScriptedLine::open(const pc::LineSettings& line) {
  // Comes before line_ changes, so bytes that arrived while the port was closed are timed at the
  // old speed.
  dropBefore(machineNow());
  line_ = line;
  tx_.setBaud(line.baud);
  open_ = true;
  ++opens_;
  lineChanges_.push_back({machineNow(), line});
}

bool ScriptedLine::setLine(const pc::LineSettings& line) {
  if (refused_.count(line.baud)) return false;
  materialise(machineNow());  // bytes already on their way keep their times
  line_ = line;
  tx_.setBaud(line.baud);
  lineChanges_.push_back({machineNow(), line});
  return true;
}

size_t ScriptedLine::read(uint8_t* buf, size_t n, int64_t nowMs) {
  materialise(nowMs);
  size_t got = 0;
  while (got < n && !onWire_.empty() && onWire_.front().atUs <= nowMs * 1000) {
    buf[got++] = onWire_.front().value;
    onWire_.pop_front();
  }
  return got;
}

size_t ScriptedLine::write(const uint8_t* buf, size_t n, int64_t nowMs) {
  size_t taken = tx_.take(n, nowMs);
  if (taken == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(buf), taken);
  // This time can lie ahead of nowMs; the callback gets it so that a reply can be scheduled from
  // the moment the bytes have arrived.
  const int64_t at = tx_.lastByteLeavesMs();
  writes_.push_back(Write{at, bytes});
  if (onWrite_) onWrite_(*this, bytes, at);
  return taken;
}

void ScriptedLine::discardOutput() {
  tx_.discard(machineNow());
}

// The last change at or before nowMs decides; before the first one DSR is off.
bool ScriptedLine::dsr(int64_t nowMs) {
  bool on = false;
  for (const auto& [at, state] : dsrChanges_) {
    if (at > nowMs) break;
    on = state;
  }
  return on;
}

ScriptedLine& ScriptedLine::dsrAt(int64_t ms, bool on) {
  auto at =
      std::upper_bound(dsrChanges_.begin(), dsrChanges_.end(), ms,
                       [](int64_t t, const std::pair<int64_t, bool>& c) { return t < c.first; });
  dsrChanges_.insert(at, {ms, on});
  return *this;
}

ScriptedLine& ScriptedLine::dsrPulse(int64_t ms, int64_t widthMs) {
  dsrAt(ms, true);
  return dsrAt(ms + widthMs, false);
}

std::string ScriptedLine::written() const {
  std::string all;
  for (const auto& w : writes_) all += w.bytes;
  return all;
}

int64_t ScriptedLine::earliestInputMs() const {
  // Rounded up, because read() works in whole milliseconds: a byte at 1042 us can be read at 2 ms,
  // and a wake at 1 ms would find nothing.
  int64_t t = onWire_.empty() ? -1 : (onWire_.front().atUs + 999) / 1000;
  if (!chunks_.empty() && (t < 0 || chunks_.front().atMs < t)) t = chunks_.front().atMs;
  for (const auto& s : streams_)
    if (s.remaining != 0 && (t < 0 || s.nextMs < t)) t = s.nextMs;
  return t;
}

int64_t ScriptedLine::nextEventMs(int64_t nowMs) const {
  int64_t best = -1;
  int64_t in = earliestInputMs();
  if (in >= 0) {
    if (in > nowMs) {
      best = in;
    } else if (dueReportedAt_ != nowMs) {
      // Due already: wake the program now to take it. Should it still be
      // here when asked again (the kit's buffer is full), time moves on, so
      // that the machine never turns on the spot.
      dueReportedAt_ = nowMs;
      best = nowMs;
    } else {
      best = nowMs + 1;
    }
  }
  const int64_t out = tx_.nextEventMs(nowMs);
  if (out >= 0 && (best < 0 || out < best)) best = out;
  for (const auto& [at, state] : dsrChanges_)
    if (at > nowMs) {
      if (best < 0 || at < best) best = at;
      break;
    }
  return best;
}
