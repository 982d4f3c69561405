/*
 * Runs the serial device without blocking reads or writes: send() and receive() wait in poll() for
 * bounded times. open() must succeed first. Every speed change goes through apply(), and since
 * send() and setSpeed() return nothing, their callers learn of trouble through the stored error
 * text.
 */
#include "tty_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/machine/device_access.h"

namespace {

bool speedCode(int baud, speed_t* out) {
  switch (baud) {
    case 9600:
      *out = B9600;
      return true;
    case 19200:
      *out = B19200;
      return true;
    case 38400:
      *out = B38400;
      return true;
    case 57600:
      *out = B57600;
      return true;
    case 115200:
      *out = B115200;
      return true;
    default:
      return false;
  }
}

// Monotonic, so setting the system clock does not stretch or cut a time limit.
int64_t monotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

TtyLine::~TtyLine() {
  if (fd_ >= 0) ::close(fd_);
}

bool TtyLine::open(const std::string& path, std::string* error) {
  path_ = path;
  // O_NOCTTY keeps the device from becoming the controlling terminal; O_NONBLOCK keeps the open
  // from waiting for a carrier signal.
  fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    *error = errno == EACCES ? pc::permissionFix(path) : path + ": " + std::strerror(errno);
    return false;
  }
  // LOCK_NB makes a device locked elsewhere fail at once instead of waiting.
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    *error = path + ": in use by another program";
    return false;
  }
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) {
    *error = path + ": not a serial device (" + std::strerror(errno) + ")";
    return false;
  }
  if (!apply(9600)) {
    *error = error_;
    return false;
  }
  ::tcflush(fd_, TCIOFLUSH);
  return true;
}

bool TtyLine::apply(int baud) {
  speed_t code;
  termios t{};
  if (!speedCode(baud, &code) || ::tcgetattr(fd_, &t) != 0) return false;
  cfmakeraw(&t);
  // With software flow control on, data bytes equal to XON or XOFF would be swallowed.
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CLOCAL | CREAD;
  // With both at 0, read() returns at once, with 0 when nothing is there; receive() allows for
  // that.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, code);
  ::cfsetospeed(&t, code);
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) {
    error_ = path_ + ": cannot set " + std::to_string(baud) + " baud: " + std::strerror(errno);
    return false;
  }
  // tcsetattr() succeeds if even one setting was taken, so the speed is read back.
  termios now{};
  return ::tcgetattr(fd_, &now) == 0 && ::cfgetospeed(&now) == code;
}

bool TtyLine::takes(int baud) {
  const bool ok = apply(baud);
  // A refused trial speed is no device failure; left in place, the text would make failed() true.
  // It is cleared before the return to 9600, whose own error then stays.
  error_.clear();
  apply(9600);
  return ok;
}

// Until what was written has left (a pseudo-terminal nobody reads is given
// two seconds).
void TtyLine::drain() {
  const int64_t limit = monotonicMs() + 2000;
  for (;;) {
    int queued = 0;
    if (::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued <= 0 || monotonicMs() >= limit) break;
    ::usleep(500);
  }
  ::tcdrain(fd_);
}

void TtyLine::send(const std::string& bytes) {
  size_t done = 0;
  const int64_t limit = monotonicMs() + 5000;
  while (done < bytes.size() && fd_ >= 0) {
    const ssize_t w = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (w > 0) {
      done += static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno != EAGAIN && errno != EINTR) {
      error_ = path_ + ": " + std::strerror(errno);
      return;
    }
    // Looked at only when a write takes nothing, so a send that keeps moving may last longer.
    if (monotonicMs() >= limit) {
      error_ = path_ + ": the line takes no more bytes";
      return;
    }
    pollfd p{fd_, POLLOUT, 0};
    ::poll(&p, 1, 100);
  }
}

void TtyLine::setSpeed(int baud) {
  // Bytes still queued would otherwise leave at the new speed.
  drain();
  apply(baud);
}

long TtyLine::receive(uint8_t* buf, size_t n, int timeoutMs) {
  if (fd_ < 0) return -1;
  pollfd p{fd_, POLLIN, 0};
  const int r = ::poll(&p, 1, timeoutMs);
  // A signal counts as no data, so the caller's loop gets to look at its interrupt flag.
  if (r < 0) return errno == EINTR ? 0 : -1;
  if (r == 0) return 0;
  const ssize_t got = ::read(fd_, buf, n);
  if (got > 0) return got;
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
  // An empty read means a lost device only together with a hang-up or error from poll().
  if (got == 0 && !(p.revents & (POLLHUP | POLLERR))) return 0;
  error_ = path_ + (got == 0 ? ": the device went away" : ": " + std::string(std::strerror(errno)));
  return -1;
}
