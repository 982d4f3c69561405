#include "scripted_line.h"

#include <algorithm>
#include <cstring>

#include "platform/machine.h"

namespace {
int64_t machineNow() {
  return pc::backend().nowMs();
}
}  // namespace

ScriptedLine& ScriptedLine::sendAt(int64_t ms, const std::string& bytes) {
  if (bytes.empty()) return *this;
  auto at = std::upper_bound(chunks_.begin(), chunks_.end(), ms,
                             [](int64_t t, const Chunk& c) { return t < c.atMs; });
  // The front chunk may be half delivered: nothing goes before it.
  if (frontOffset_ > 0 && at == chunks_.begin()) ++at;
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

size_t ScriptedLine::undelivered() const {
  size_t n = 0;
  for (const auto& c : chunks_) n += c.bytes.size();
  return n - frontOffset_;
}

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
}

void ScriptedLine::dropBefore(int64_t nowMs) {
  for (auto& s : streams_) {
    while (s.remaining != 0 && s.nextMs < nowMs) {
      ++s.index;
      s.nextMs += s.periodMs;
      if (s.remaining > 0) --s.remaining;
    }
  }
  std::erase_if(streams_, [](const Stream& s) { return s.remaining == 0; });
  auto keep = std::find_if(chunks_.begin(), chunks_.end(),
                           [nowMs](const Chunk& c) { return c.atMs >= nowMs; });
  if (keep != chunks_.begin()) frontOffset_ = 0;
  chunks_.erase(chunks_.begin(), keep);
}

void ScriptedLine::open(const pc::LineSettings& line) {
  dropBefore(machineNow());
  line_ = line;
  open_ = true;
  ++opens_;
}

size_t ScriptedLine::read(uint8_t* buf, size_t n, int64_t nowMs) {
  materialise(nowMs);
  size_t got = 0;
  while (got < n && !chunks_.empty() && chunks_.front().atMs <= nowMs) {
    const std::string& b = chunks_.front().bytes;
    size_t take = std::min(n - got, b.size() - frontOffset_);
    std::memcpy(buf + got, b.data() + frontOffset_, take);
    got += take;
    frontOffset_ += take;
    if (frontOffset_ == b.size()) {
      chunks_.erase(chunks_.begin());
      frontOffset_ = 0;
    }
  }
  return got;
}

size_t ScriptedLine::write(const uint8_t* buf, size_t n, int64_t nowMs) {
  if (n == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(buf), n);
  writes_.push_back(Write{nowMs, bytes});
  if (onWrite_) onWrite_(*this, bytes, nowMs);
  return n;
}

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

int64_t ScriptedLine::earliestInput() const {
  int64_t t = chunks_.empty() ? -1 : chunks_.front().atMs;
  for (const auto& s : streams_)
    if (s.remaining != 0 && (t < 0 || s.nextMs < t)) t = s.nextMs;
  return t;
}

int64_t ScriptedLine::nextEventMs(int64_t nowMs) const {
  int64_t best = -1;
  int64_t in = earliestInput();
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
  for (const auto& [at, state] : dsrChanges_)
    if (at > nowMs) {
      if (best < 0 || at < best) best = at;
      break;
    }
  return best;
}
