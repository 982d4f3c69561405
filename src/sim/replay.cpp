/*
 * Splits the events of one traced port into chunks of received bytes and DSR changes, then serves
 * both by machine time. The read position, next_ and offset_, is shared by open, read and
 * nextEventMs and moves only forward, so closing and reopening the port does not bring bytes back.
 * DSR has no position and is worked out from its list at each call. Both lists are used in trace
 * order, which has to be the order of time.
 */
#include "sim/replay.h"

#include <algorithm>
#include <cstring>

#include "platform/machine/machine.h"

namespace sim {

ReplayLine::ReplayLine(const pc::Trace& trace, int port, std::string name)
    : name_(std::move(name)) {
  for (const pc::TraceEvent& e : trace.events) {
    if (e.port != port) continue;
    if (e.kind == pc::TraceEvent::Received) chunks_.push_back({e.ms, e.text});
    if (e.kind == pc::TraceEvent::PortEvent && e.text.rfind("dsr ", 0) == 0)
      dsr_.push_back({e.ms, e.text == "dsr on"});
  }
}

void ReplayLine::open(const pc::LineSettings& line) {
  open_ = true;
  tx_.setBaud(line.baud);
  // What came before the port was opened was not heard.
  const int64_t now = pc::backend().nowMs();
  // A chunk stamped exactly now is kept. One that was partly read before a close loses its rest
  // here, hence the reset of offset_.
  while (next_ < chunks_.size() && chunks_[next_].ms < now) {
    ++next_;
    offset_ = 0;
  }
}

size_t ReplayLine::read(uint8_t* buf, size_t n, int64_t nowMs) {
  if (!open_) return 0;
  size_t got = 0;
  while (got < n && next_ < chunks_.size() && chunks_[next_].ms <= nowMs) {
    const std::string& b = chunks_[next_].bytes;
    // With n = 4, a chunk of 10 bytes goes out as 4, 4 and 2, and only the last read moves next_
    // on.
    size_t take = std::min(n - got, b.size() - offset_);
    std::memcpy(buf + got, b.data() + offset_, take);
    got += take;
    offset_ += take;
    if (offset_ == b.size()) {
      ++next_;
      offset_ = 0;
    }
  }
  return got;
}

bool ReplayLine::dsr(int64_t nowMs) {
  // The line counts as off until its first traced change.
  bool on = false;
  for (const auto& [at, level] : dsr_) {
    if (at > nowMs) break;
    on = level;
  }
  return on;
}

int64_t ReplayLine::nextEventMs(int64_t nowMs) const {
  int64_t best = tx_.nextEventMs(nowMs);
  auto offer = [&](int64_t t) {
    // A negative best means that no event is known yet.
    if (t >= nowMs && (best < 0 || t < best)) best = t;
  };
  // A chunk already due is offered as now: due at 100 and asked at 130 gives 130, where a plain
  // 100 would be turned down as past.
  if (next_ < chunks_.size()) offer(std::max(chunks_[next_].ms, nowMs));
  for (const auto& [at, level] : dsr_)
    if (at > nowMs) {
      offer(at);
      break;
    }
  return best;
}

std::unique_ptr<ReplayLine> makeReplayLine(const std::string& endpointText, std::string* error) {
  const std::string kind = "sim:replay:";
  std::string path = endpointText.substr(kind.size());
  int port = -1;
  const size_t colon = path.rfind(':');
  // The 5 is the colon plus "COMn": "run.trc:COM2" gives port 1 and path "run.trc". Any other
  // colon stays part of the path.
  if (colon != std::string::npos && path.size() - colon == 5 &&
      path.compare(colon + 1, 3, "COM") == 0 && path[colon + 4] >= '1' && path[colon + 4] <= '4') {
    port = path[colon + 4] - '1';
    path.resize(colon);
  }
  pc::Trace trace;
  if (!pc::readTrace(path, &trace, error)) return nullptr;
  for (const pc::TraceEvent& e : trace.events)
    if (port < 0 && e.kind == pc::TraceEvent::Received) port = e.port;
  if (port < 0) {
    if (error) *error = path + ": no port received anything in this trace";
    return nullptr;
  }
  return std::make_unique<ReplayLine>(trace, port, endpointText);
}

}  // namespace sim
