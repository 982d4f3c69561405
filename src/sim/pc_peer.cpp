/*
 * Runs a protocol client as the far end of a serial line, on machine time. Bytes wait in one queue
 * for each direction, stamped with their arrival time and sending speed, and are compared with the
 * receiver's speed at that moment. Port calls that read, write or change the line first run the
 * client up to the present, one due event at a time, so its answers carry the time of their cause
 * and not of the call. Speed histories and queues stay in time order, which the lookups rely on.
 */
#include "sim/pc_peer.h"

#include <algorithm>
#include <cstdlib>

#include "platform/machine/machine.h"

namespace sim {

namespace {
// Rounds up so that a byte is not handed over before it has fully arrived: 1001 us is due at 2 ms,
// 1000 us at 1 ms.
int64_t ceilMs(int64_t us) {
  return (us + 999) / 1000;
}

// Nine digits at most, so that atoi cannot overflow an int.
bool isNumber(const std::string& s) {
  return !s.empty() && s.size() <= 9 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

class PcPeer::PcLine : public pcside::Line {
 public:
  // Stamps what the client does with seenMs_, the time of the event being handled: a reply to a
  // byte due at 12 ms starts at 12 ms even if advance() was called for 100.
  explicit PcLine(PcPeer& peer) : peer_(peer) {}
  void send(const std::string& bytes) override { peer_.pcSends(bytes, peer_.seenMs_); }
  void setSpeed(int baud) override { peer_.pcSpeed(baud, peer_.seenMs_); }

 private:
  PcPeer& peer_;
};

PcPeer::PcPeer(PcPeerOptions options)
    : options_(std::move(options)),
      line_(std::make_unique<PcLine>(*this)),
      client_(
          std::make_unique<pcside::UploadClient>(*line_, options_.fastestIndex, options_.timings)) {
  // speedAt() reads the front entry unconditionally, so both histories need a first entry from
  // time 0.
  loggerBaud_.push_back({0, 9600});
  pcBaud_.push_back({0, 9600});
  client_->onData = [this](const uint8_t* bytes, size_t n) {
    if (fetched_.empty()) return;
    Fetched& f = fetched_.back();
    f.bytes.append(reinterpret_cast<const char*>(bytes), n);
    if (f.firstByteUs < 0) f.firstByteUs = arrivalUs_;
    f.lastByteUs = arrivalUs_;
  };
}

PcPeer::~PcPeer() = default;

int PcPeer::speedAt(const std::vector<std::pair<int64_t, int>>& history, int64_t us) {
  int baud = history.front().second;
  for (const auto& [from, b] : history) {
    if (from > us) break;
    baud = b;
  }
  return baud;
}

// The garbled value is repeatable, has its top bit set and never equals the byte sent: 0x41
// becomes 0xB2.
uint8_t PcPeer::arriving(const Byte& b, int receiverBaud) const {
  if (b.baud == receiverBaud && !options_.deadSpeeds.count(b.baud)) return b.value;
  // Framing errors: what the receiver makes of it is some other byte.
  return static_cast<uint8_t>(0x80 | ((b.value * 73 + 41) & 0x7F));
}

void PcPeer::pcSends(const std::string& bytes, int64_t nowMs) {
  const int64_t byteUs = pc::byteTimeUs(pcBaudNow_);
  for (char c : bytes) {
    // A byte starts when the line is free or now, whichever is later, so a burst arrives one byte
    // time apart.
    toLoggerEndUs_ = std::max(toLoggerEndUs_, nowMs * 1000) + byteUs;
    toLogger_.push_back({toLoggerEndUs_, static_cast<uint8_t>(c), pcBaudNow_});
  }
  sentLog_ += bytes;
}

void PcPeer::pcSpeed(int baud, int64_t nowMs) {
  // Like a PC program that drains its output before it changes speed.
  pcBaud_.push_back({std::max(nowMs * 1000, toLoggerEndUs_), baud});
  pcBaudNow_ = baud;
}

void PcPeer::nextRequest(int64_t nowMs) {
  requestAtMs_ = -1;
  if (next_ >= options_.requests.size()) return;
  const std::string& r = options_.requests[next_++];
  const auto& cat = client_->catalogue();
  const int n = isNumber(r) ? std::atoi(r.c_str()) : 0;
  // Catalogue numbers count from 1, so "0", a number past the end or any other text goes out raw.
  if (n >= 1 && n <= static_cast<int>(cat.size())) {
    Fetched f;
    f.number = n;
    f.name = cat[static_cast<size_t>(n - 1)].name;
    f.baud = client_->baud();
    // The record must exist before the fetch starts, since onData appends to the last one.
    fetched_.push_back(f);
    receiving_ = client_->fetch(n, nowMs);
  } else {
    receiving_ = client_->sendRequest(r, nowMs);
  }
  if (!receiving_) requestAtMs_ = nowMs + options_.requestGapMs;
}

void PcPeer::advance(int64_t nowMs) {
  using Phase = pcside::UploadClient::Phase;
  for (int guard = 0; guard < 1000000; ++guard) {
    int64_t t = -1;
    int what = 0;
    auto consider = [&](int64_t at, int kind) {
      // The earliest event wins; on a tie the one considered first does, so an arriving byte goes
      // before a deadline of the same millisecond.
      if (at >= 0 && at <= nowMs && (t < 0 || at < t)) {
        t = at;
        what = kind;
      }
    };
    if (!started_) consider(options_.startMs, 1);
    if (!toPc_.empty()) consider(ceilMs(toPc_.front().atUs), 2);
    if (started_) consider(client_->nextDeadlineMs(), 3);
    consider(requestAtMs_, 4);
    if (t < 0) break;
    seenMs_ = std::max(seenMs_, t);
    switch (what) {
      case 1:
        started_ = true;
        client_->start(seenMs_);
        break;
      case 2: {
        const Byte b = toPc_.front();
        toPc_.pop_front();
        const uint8_t v = arriving(b, speedAt(pcBaud_, b.atUs));
        arrivalUs_ = b.atUs;
        client_->received(&v, 1, seenMs_);
        break;
      }
      case 3:
        client_->tick(seenMs_);
        break;
      case 4:
        nextRequest(seenMs_);
        break;
    }
    if (client_->phase() == Phase::Ready) {
      // Ready after a request means it has ended; the first Ready without one means the catalogue
      // is in. Either way the next request waits out the gap.
      if (receiving_) {
        receiving_ = false;
        requestAtMs_ = seenMs_ + options_.requestGapMs;
      } else if (!catalogueSeen_) {
        catalogueSeen_ = true;
        requestAtMs_ = seenMs_ + options_.requestGapMs;
      }
    } else if (client_->phase() == Phase::Failed) {
      receiving_ = false;
      requestAtMs_ = -1;
    }
  }
  seenMs_ = std::max(seenMs_, nowMs);
}

void PcPeer::catchUp() {
  advance(pc::backend().nowMs());
}

void PcPeer::open(const pc::LineSettings& line) {
  const int64_t now = pc::backend().nowMs();
  // The client runs first, so that what it sent while the port was closed is in the queue to be
  // dropped; bytes still on their way stay.
  advance(now);
  // What arrived while the port was closed is lost.
  while (!toLogger_.empty() && toLogger_.front().atUs <= now * 1000) toLogger_.pop_front();
  open_ = true;
  loggerBaud_.push_back({now * 1000, line.baud});
  tx_.setBaud(line.baud);
}

bool PcPeer::setLine(const pc::LineSettings& line) {
  if (options_.loggerRefuses.count(line.baud)) return false;
  const int64_t now = pc::backend().nowMs();
  advance(now);
  // The new speed holds at once, so bytes already on their way at the old one arrive garbled.
  loggerBaud_.push_back({now * 1000, line.baud});
  tx_.setBaud(line.baud);
  return true;
}

void PcPeer::close() {
  open_ = false;
}

size_t PcPeer::read(uint8_t* buf, size_t n, int64_t nowMs) {
  advance(nowMs);
  size_t k = 0;
  while (k < n && !toLogger_.empty() && toLogger_.front().atUs <= nowMs * 1000) {
    const Byte b = toLogger_.front();
    toLogger_.pop_front();
    if (!open_) continue;
    buf[k++] = arriving(b, speedAt(loggerBaud_, b.atUs));
  }
  return k;
}

size_t PcPeer::write(const uint8_t* buf, size_t n, int64_t nowMs) {
  advance(nowMs);
  const int baud = loggerBaud_.back().second;
  // The wire may take fewer than n bytes; only those k travel.
  const size_t k = tx_.take(n, nowMs);
  const int64_t byteUs = pc::byteTimeUs(baud);
  for (size_t i = 0; i < k; ++i) {
    toPcEndUs_ = std::max(toPcEndUs_, nowMs * 1000) + byteUs;
    toPc_.push_back({toPcEndUs_, buf[i], baud});
  }
  return k;
}

void PcPeer::discardOutput() {
  const int64_t nowUs = pc::backend().nowMs() * 1000;
  tx_.discard(nowUs / 1000);
  while (!toPc_.empty() && toPc_.back().atUs > nowUs) toPc_.pop_back();
  // Frees the line at once, or the next byte would queue behind the discarded ones.
  toPcEndUs_ = std::min(toPcEndUs_, nowUs);
}

int64_t PcPeer::nextEventMs(int64_t nowMs) const {
  int64_t t = -1;
  auto consider = [&](int64_t at) {
    if (at >= 0 && (t < 0 || at < t)) t = at;
  };
  if (!started_) consider(options_.startMs);
  if (!toPc_.empty()) consider(ceilMs(toPc_.front().atUs));
  if (!toLogger_.empty()) consider(ceilMs(toLogger_.front().atUs));
  if (started_) consider(client_->nextDeadlineMs());
  consider(requestAtMs_);
  consider(tx_.nextEventMs(nowMs));
  // An event already overdue is reported as now, and -1 means nothing is waiting.
  return t < 0 ? -1 : std::max(t, nowMs);
}

}  // namespace sim
