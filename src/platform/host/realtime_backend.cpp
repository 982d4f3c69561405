#include "platform/host/realtime_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/machine/endpoint.h"

namespace pc {

namespace {
int g_wakePipe[2] = {-1, -1};

int64_t monotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
}  // namespace

RealtimeBackend::RealtimeBackend() : startNs_(monotonicNs()) {
  if (g_wakePipe[0] < 0 && ::pipe(g_wakePipe) == 0) {
    for (int fd : g_wakePipe) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
}

RealtimeBackend::~RealtimeBackend() = default;

void RealtimeBackend::wakeFromSignal() {
  if (g_wakePipe[1] >= 0) {
    char c = 1;
    ssize_t r = ::write(g_wakePipe[1], &c, 1);
    (void)r;
  }
}

int64_t RealtimeBackend::nowMs() {
  if (clockLooks_ > 0) {
    --clockLooks_;
    return clockMs_;
  }
  clockMs_ = (monotonicNs() - startNs_) / 1000000;
  clockLooks_ = kLooksAClockRead;
  return clockMs_;
}

// Local time moves with the machine's own clock, so that a time of day
// taken at a machine time is the same whenever that machine time recurs (a
// replayed trace gives the same time stamps); the host's clock is looked at
// once a second of machine time and followed again when the two part by
// more than half a second (a suspend, a clock set, a change of summer time).
int64_t RealtimeBackend::localWallMs() {
  const int64_t now = nowMs();
  if (wallSet_ && now - wallCheckedMs_ < 1000 && now >= wallCheckedMs_) return wallBase_ + now;
  wallCheckedMs_ = now;
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  const std::time_t secs = ts.tv_sec;
  std::tm tm{};
  localtime_r(&secs, &tm);
  const int64_t host = (static_cast<int64_t>(secs) + tm.tm_gmtoff) * 1000 + ts.tv_nsec / 1000000;
  if (!wallSet_ || host - (wallBase_ + now) > 500 || (wallBase_ + now) - host > 500) {
    wallBase_ = host - now;
    wallSet_ = true;
  }
  return wallBase_ + now;
}

void RealtimeBackend::idle(int64_t deadlineMs) {
  clockLooks_ = 0;  // the time now, for the screen and the wait
  render();
  const int64_t now = nowMs();
  int64_t until = deadlineMs;
  for (int64_t t : {nextDeviceEventMs(), frontDeadlineMs()})
    if (t >= 0 && (until < 0 || t < until)) until = t;
  int timeout = until < 0 ? -1 : static_cast<int>(until > now ? until - now : 0);

  WaitSet::Watch watches[WaitSet::kMost];
  int n = 0;
  if (g_wakePipe[0] >= 0) watches[n++] = {g_wakePipe[0], POLLIN, 0, true};
  const int in = inputFd();
  if (in >= 0) watches[n++] = {in, POLLIN, 0, false};
  const int firstPort = n;
  PortWait ports[4];
  const int nPorts = portWaits(ports, 4);
  for (int i = 0; i < nPorts; ++i)
    watches[n++] = {ports[i].fd, ports[i].events, ports[i].serial, true};
  waits_.watch(watches, n);

  short revents[WaitSet::kMost];
  const int r = waits_.wait(timeout, revents);
  clockLooks_ = 0;  // the time of the wake-up, for all that it brings
  if (r <= 0) {
    afterWake();
    return;
  }
  portsReady(revents + firstPort, nPorts);
  for (int i = 0; i < firstPort; ++i) {
    if (!revents[i]) continue;
    if (watches[i].fd == g_wakePipe[0]) {
      char buf[64];
      while (::read(g_wakePipe[0], buf, sizeof buf) > 0) {
      }
      onSignalWake();
    } else if (watches[i].fd == in) {
      readInput(in);
    }
  }
  afterWake();
}

bool RealtimeBackend::readInput(int fd) {
  unsigned char buf[256];
  ssize_t got = ::read(fd, buf, sizeof buf);
  if (got > 0) {
    onInput(buf, static_cast<int>(got));
    return true;
  }
  if (got == 0 || (errno != EAGAIN && errno != EINTR)) onInputEnd();
  return false;
}

void RealtimeBackend::takeTypedKeys() {
  for (;;) {
    const int in = inputFd();
    if (in < 0) return;
    pollfd p{in, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP)) || !readInput(in)) return;
  }
}

}  // namespace pc
