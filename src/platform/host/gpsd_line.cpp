// The connection to gpsd lives while the program has the port open, and is
// tried again every second while gpsd is away (stopped, restarting, its host
// unreachable). Nothing here waits: a host name is looked up on a thread of
// its own (a numeric address needs none), the connect is non-blocking and is
// seen complete in the machine's wait on the socket (gpsd greets a client at
// once) or at the next look, and the one command is written without blocking,
// what did not fit kept for the next look. Like the serial devices, the socket
// is read when the machine's wait found it readable, until a read comes back
// short.
#include "platform/host/gpsd_line.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/host/gpsd_stream.h"

namespace pc {

namespace {

struct SocketAddress {
  sockaddr_storage addr{};
  socklen_t len = 0;
};

// A name lookup on a thread of its own; the line looks at it without waiting,
// and may leave it behind (a lookup that never answers costs only the thread).
struct Lookup {
  std::mutex mutex;
  bool done = false;
  std::vector<SocketAddress> addresses;
  std::string error;
};

std::vector<SocketAddress> addressesOf(const addrinfo* list) {
  std::vector<SocketAddress> out;
  for (const addrinfo* a = list; a; a = a->ai_next) {
    if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    SocketAddress s;
    std::memcpy(&s.addr, a->ai_addr, a->ai_addrlen);
    s.len = static_cast<socklen_t>(a->ai_addrlen);
    out.push_back(s);
  }
  return out;
}

// getaddrinfo, numeric only (never waits) or by name (may wait on DNS).
int lookUp(const std::string& host, int port, bool numericOnly, std::vector<SocketAddress>* out) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | (numericOnly ? AI_NUMERICHOST : 0);
  addrinfo* list = nullptr;
  const int r = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
  if (r == 0) {
    *out = addressesOf(list);
    ::freeaddrinfo(list);
  }
  return r;
}

// A failed lookup is not asked again at once: each may hold a thread for the
// resolver's whole time-out.
constexpr int64_t kLookupRetryMs = 5000;

int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class GpsdLine : public SerialEndpoint {
 public:
  GpsdLine(std::string text, GpsdAddress address)
      : text_(std::move(text)), address_(std::move(address)), name_(describeGpsd(address_)) {}
  ~GpsdLine() override { disconnect(); }

  // The bounded try at launch: gpsd answers, or does not (yet).
  void firstTry() {
    const int64_t start = steadyMs();
    stage_ = Stage::Start;
    for (;;) {
      const int64_t now = steadyMs();
      advance(now);
      if (stage_ == Stage::Connected || stage_ == Stage::Away) break;
      if (now - start >= kGpsdFirstTryMs) {
        setWhy("no answer yet");
        break;
      }
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, fd_ >= 0 ? 1 : 0, 20);
    }
    disconnect();
    stage_ = Stage::Closed;
  }

  void open(const LineSettings&) override {
    disconnect();
    portOpen_ = true;
    stage_ = Stage::Start;  // at the next look, which comes at once
  }

  void close() override {
    portOpen_ = false;
    disconnect();
    stage_ = Stage::Closed;
  }

  // gpsd has the receiver's line: nothing to set.
  bool setLine(const LineSettings&) override { return true; }

  size_t read(uint8_t* buf, size_t n, int64_t nowMs) override {
    advance(nowMs);
    while (out_.empty() && stage_ == Stage::Connected && readable_) receive(nowMs);
    const size_t k = std::min(n, out_.size() - taken_);
    std::memcpy(buf, out_.data() + taken_, k);
    taken_ += k;
    if (taken_ == out_.size()) {
      out_.clear();
      taken_ = 0;
    }
    return k;
  }

  // Commands cannot reach a receiver through gpsd: what is sent is dropped.
  size_t write(const uint8_t*, size_t n, int64_t) override { return n; }
  bool sends() const override { return false; }
  bool dsr(int64_t) override { return false; }

  int pollFd() const override {
    return stage_ == Stage::Connecting || stage_ == Stage::Connected ? fd_ : -1;
  }
  uint64_t pollFdSerial() const override { return socketSerial_; }
  void polled(short revents) override {
    if (revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) readable_ = true;
  }

  int64_t nextEventMs(int64_t nowMs) const override {
    switch (stage_) {
      case Stage::Start:
        return nowMs;
      case Stage::LookingUp:
        return nowMs + 50;
      case Stage::Connecting:
        return std::min(connectDeadline_, nowMs + 100);
      case Stage::Away:
        return retryAt_;
      case Stage::Connected:
        return outbox_.empty() ? -1 : nowMs + 20;
      default:
        return -1;
    }
  }

  std::string describe() const override { return text_; }

  EndpointHealth health() const override {
    EndpointHealth h;
    h.service = "gpsd";
    if (!why_.empty()) {
      h.kind = EndpointHealth::Waiting;
      h.why = name_ + ": " + why_;
    }
    return h;
  }

 private:
  enum class Stage {
    Closed,      // the port is closed: no connection
    Start,       // the port opened: a try at the next look
    LookingUp,   // the host's name is being looked up
    Connecting,  // the connect is under way (to addresses_[next_])
    Connected,
    Away,  // gpsd did not answer or went away: another try at retryAt_
  };

  void setWhy(const std::string& why) { why_ = why; }

  void advance(int64_t now) {
    switch (stage_) {
      case Stage::Start:
        startTry(now);
        break;
      case Stage::Away:
        if (portOpen_ && now >= retryAt_) startTry(now);
        break;
      case Stage::LookingUp:
        takeLookup(now);
        break;
      case Stage::Connecting:
        checkConnect(now);
        break;
      case Stage::Connected:
        sendOutbox(now);
        break;
      default:
        break;
    }
  }

  // A numeric address is used as it is; a name is looked up again once its
  // addresses are half a minute old (host time: the lookup is the host's).
  void startTry(int64_t now) {
    if (!addresses_.empty() && (numeric_ || steadyMs() - lookedUpAt_ < 30000)) {
      connectFrom(0, now);
      return;
    }
    std::vector<SocketAddress> found;
    if (lookUp(address_.host, address_.port, true, &found) == 0) {
      numeric_ = true;
      addresses_ = std::move(found);
      connectFrom(0, now);
      return;
    }
    auto lookup = std::make_shared<Lookup>();
    lookup_ = lookup;
    lookupStart_ = steadyMs();
    stage_ = Stage::LookingUp;
    std::thread([lookup, host = address_.host, port = address_.port] {
      std::vector<SocketAddress> addresses;
      const int r = lookUp(host, port, false, &addresses);
      std::lock_guard<std::mutex> hold(lookup->mutex);
      lookup->addresses = std::move(addresses);
      if (r != 0) lookup->error = ::gai_strerror(r);
      lookup->done = true;
    }).detach();
  }

  void takeLookup(int64_t now) {
    {
      std::lock_guard<std::mutex> hold(lookup_->mutex);
      if (lookup_->done) {
        addresses_ = std::move(lookup_->addresses);
        if (addresses_.empty() && lookup_->error.empty()) lookup_->error = "no address";
        lookedUpAt_ = steadyMs();
        const std::string error = lookup_->error;
        lookup_.reset();
        if (!error.empty())
          return away("cannot look up " + address_.host + ": " + error, now, kLookupRetryMs);
        return connectFrom(0, now);
      }
    }
    if (steadyMs() - lookupStart_ >= kGpsdLookupMs) {
      lookup_.reset();  // left to end on its own
      away("looking up " + address_.host + " took too long", now, kLookupRetryMs);
    }
  }

  void connectFrom(size_t index, int64_t now) {
    std::string error = "no address";
    for (next_ = index; next_ < addresses_.size(); ++next_) {
      const SocketAddress& a = addresses_[next_];
      fd_ = ::socket(a.addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      socketSerial_ = newDescriptorSerial();
      if (fd_ < 0) {
        error = std::strerror(errno);
        continue;
      }
      if (::connect(fd_, reinterpret_cast<const sockaddr*>(&a.addr), a.len) == 0)
        return connected(now);
      if (errno == EINPROGRESS) {
        stage_ = Stage::Connecting;
        connectDeadline_ = now + kGpsdConnectMs;
        return;
      }
      error = std::strerror(errno);
      dropSocket();
    }
    away(error, now);
  }

  void checkConnect(int64_t now) {
    pollfd p{fd_, POLLOUT, 0};
    if (::poll(&p, 1, 0) == 1) {
      int err = 0;
      socklen_t len = sizeof err;
      if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
      if (err == 0) return connected(now);
      lastError_ = std::strerror(err);
    } else if (now < connectDeadline_) {
      return;
    } else {
      lastError_ = "the connection timed out";
    }
    dropSocket();
    const std::string error = lastError_;
    if (next_ + 1 < addresses_.size()) return connectFrom(next_ + 1, now);
    away(error, now);
  }

  void connected(int64_t now) {
    stage_ = Stage::Connected;
    readable_ = true;
    why_.clear();
    sentences_.reset();
    out_.clear();
    taken_ = 0;
    // The launch's try only asks whether gpsd is there.
    outbox_ = portOpen_ ? gpsdWatchCommand(true, address_.device) : std::string();
    sendOutbox(now);
  }

  void sendOutbox(int64_t now) {
    if (outbox_.empty() || fd_ < 0) return;
    const ssize_t w = ::send(fd_, outbox_.data(), outbox_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (w > 0) {
      outbox_.erase(0, static_cast<size_t>(w));
    } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
      away(std::strerror(errno), now);
    }
  }

  void receive(int64_t now) {
    uint8_t chunk[4096];
    const ssize_t r = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (r > 0) {
      if (static_cast<size_t>(r) < sizeof chunk) readable_ = false;
      sentences_.feed(chunk, static_cast<size_t>(r), &out_);
      return;
    }
    if (r < 0 && (errno == EAGAIN || errno == EINTR)) {
      readable_ = false;
      return;
    }
    away(r == 0 ? "gpsd closed the connection" : std::strerror(errno), now);
  }

  void away(const std::string& why, int64_t now, int64_t retryMs = kGpsdRetryMs) {
    dropSocket();
    setWhy(why);
    stage_ = Stage::Away;
    retryAt_ = now + retryMs;
  }

  void dropSocket() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    readable_ = false;
    outbox_.clear();
  }

  void disconnect() {
    dropSocket();
    lookup_.reset();
    sentences_.reset();
    out_.clear();
    taken_ = 0;
  }

  const std::string text_;  // as the user wrote it
  const GpsdAddress address_;
  const std::string name_;  // for messages
  bool portOpen_ = false;
  Stage stage_ = Stage::Closed;
  std::string why_;  // why gpsd cannot be had now; empty: it answered
  int fd_ = -1;
  uint64_t socketSerial_ = 0;  // a new one for each socket (pollFdSerial)
  bool readable_ = false;
  std::vector<SocketAddress> addresses_;
  bool numeric_ = false;
  int64_t lookedUpAt_ = 0;  // host time (steadyMs), as lookupStart_
  std::shared_ptr<Lookup> lookup_;
  int64_t lookupStart_ = 0;
  size_t next_ = 0;  // the address being connected to
  int64_t connectDeadline_ = 0;
  std::string lastError_;
  int64_t retryAt_ = 0;
  std::string outbox_;  // the command not yet taken by the socket
  GpsdSentences sentences_;
  std::string out_;  // whole sentences for the port, from taken_ on
  size_t taken_ = 0;
};

}  // namespace

bool isGpsdEndpoint(const std::string& endpointText) {
  return endpointText == "gpsd" || endpointText.rfind("gpsd:", 0) == 0;
}

std::unique_ptr<SerialEndpoint> makeGpsdEndpoint(const std::string& endpointText,
                                                 std::string* error) {
  GpsdAddress address;
  if (!parseGpsdEndpoint(endpointText, &address, error)) return nullptr;
  auto line = std::make_unique<GpsdLine>(endpointText, address);
  line->firstTry();
  return line;
}

}  // namespace pc
