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
  return (monotonicNs() - startNs_) / 1000000;
}

// Local time moves with the machine's own clock, so that a time of day
// taken at a machine time is the same whenever that machine time recurs (a
// replayed trace gives the same time stamps); the host's clock is followed
// again when the two part by more than half a second (a suspend, a clock
// set, a change of summer time).
int64_t RealtimeBackend::localWallMs() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  const std::time_t secs = ts.tv_sec;
  // The offset from UTC changes on a whole second only: it is looked up
  // once a second (the machine asks for the time many times a second).
  if (!offsetSet_ || secs != offsetSecs_) {
    std::tm tm{};
    localtime_r(&secs, &tm);
    offsetSecs_ = secs;
    gmtOffset_ = tm.tm_gmtoff;
    offsetSet_ = true;
  }
  const int64_t host = (static_cast<int64_t>(secs) + gmtOffset_) * 1000 + ts.tv_nsec / 1000000;
  const int64_t now = nowMs();
  if (!wallSet_ || host - (wallBase_ + now) > 500 || (wallBase_ + now) - host > 500) {
    wallBase_ = host - now;
    wallSet_ = true;
  }
  return wallBase_ + now;
}

void RealtimeBackend::idle(int64_t deadlineMs) {
  render();
  int64_t now = nowMs();
  int64_t until = deadlineMs;
  for (int64_t t : {nextDeviceEventMs(), frontDeadlineMs()})
    if (t >= 0 && (until < 0 || t < until)) until = t;
  int timeout = until < 0 ? -1 : static_cast<int>(until > now ? until - now : 0);

  pollfd fds[8];
  int n = 0;
  if (g_wakePipe[0] >= 0) fds[n++] = {g_wakePipe[0], POLLIN, 0};
  int in = inputFd();
  if (in >= 0) fds[n++] = {in, POLLIN, 0};
  const int firstPort = n;
  n += portPollFds(fds + n, 4);

  int r = ::poll(fds, static_cast<nfds_t>(n), timeout);
  if (r <= 0) {
    afterWake();
    return;
  }
  portsPolled(fds + firstPort, n - firstPort);
  for (int i = 0; i < firstPort; ++i) {
    if (!fds[i].revents) continue;
    if (fds[i].fd == g_wakePipe[0]) {
      char buf[64];
      while (::read(g_wakePipe[0], buf, sizeof buf) > 0) {
      }
      onSignalWake();
    } else if (fds[i].fd == in) {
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
