// Host serial endpoints: terminal devices opened with termios, and
// pseudo-terminals made for another program.
//
// Whatever happens on the host side (a device that is missing, an adapter
// pulled out mid-survey), an endpoint never blocks, never throws and never
// leaves a descriptor in the machine's poll set that is ready for ever: a
// line that fails just goes quiet, and the logging run notices the silence by
// its own rules.
#include "platform/serial_host.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace pc {

namespace {

speed_t speedFor(int baud) {
  switch (baud) {
    case 110:
      return B110;
    case 150:
      return B150;
    case 300:
      return B300;
    case 600:
      return B600;
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return B9600;
  }
}

tcflag_t sizeFor(int dataBits) {
  switch (dataBits) {
    case 5:
      return CS5;
    case 6:
      return CS6;
    case 7:
      return CS7;
    default:
      return CS8;
  }
}

// Raw bytes, no echo, no translation. VMIN 1 on a non-blocking descriptor
// makes read() say EAGAIN when nothing waits, so that 0 always means the
// device has gone.
void makeRaw(termios& t) {
  cfmakeraw(&t);
  t.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
}

}  // namespace

void termiosForLine(termios& t, const LineSettings& line) {
  makeRaw(t);
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  t.c_cflag |= sizeFor(line.dataBits);
  // Kit parity codes: 1 odd, 2 even, 3 mark, 4 space (a fixed parity bit: CMSPAR).
  static const tcflag_t parity[] = {0, PARENB | PARODD, PARENB, PARENB | PARODD | CMSPAR,
                                    PARENB | CMSPAR};
  if (line.parity >= 0 && line.parity <= 4) t.c_cflag |= parity[line.parity];
  if (line.stopBits == 2) t.c_cflag |= CSTOPB;
  // No flow control for any protocol code. The meter link (code 0) is
  // receive-only: the meter streams on its own and listens to no handshake
  // line. The GPS link (code 4) asks for none. Software flow control would
  // also swallow the bytes 0x11 and 0x13 of the upload.
  ::cfsetispeed(&t, speedFor(line.baud));
  ::cfsetospeed(&t, speedFor(line.baud));
}

namespace {

void applyLine(int fd, const LineSettings& line) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return;  // not a terminal: bytes still flow
  termiosForLine(t, line);
  ::tcsetattr(fd, TCSANOW, &t);
}

bool hungUp(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

// What both kinds share: bytes in through a non-blocking descriptor, bytes out
// through it with a small queue for what the kernel does not take at once.
class HostLine : public SerialEndpoint {
 public:
  size_t read(uint8_t* buf, size_t n, int64_t) override {
    pushOut();
    if (fd_ < 0 || n == 0) return 0;
    ssize_t r = ::read(fd_, buf, n);
    if (r > 0) return static_cast<size_t>(r);
    if (r < 0 && (errno == EAGAIN || errno == EINTR) && !hungUp(fd_)) return 0;
    lost();
    return 0;
  }

  size_t write(const uint8_t* buf, size_t n, int64_t) override {
    pushOut();
    if (fd_ < 0) return n;  // a dead line: what is sent is lost, as on a loose cable
    size_t taken = 0;
    if (out_.empty() && n > 0) {
      ssize_t w = ::write(fd_, buf, n);
      if (w > 0) {
        taken = static_cast<size_t>(w);
      } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
        lost();
        return n;
      }
    }
    size_t more = std::min(kOutQueue - out_.size(), n - taken);
    out_.append(reinterpret_cast<const char*>(buf) + taken, more);
    return taken + more;
  }

  size_t pendingOutput() const override { return out_.size(); }
  void discardOutput() override { out_.clear(); }
  int pollFd() const override { return fd_; }

  // The machine waits on input only; queued output needs a wake-up of its own.
  int64_t nextEventMs(int64_t nowMs) const override { return out_.empty() ? -1 : nowMs + 2; }

 protected:
  static constexpr size_t kOutQueue = 4096;

  // The descriptor failed: the endpoint must stop using it.
  virtual void lost() = 0;

  void pushOut() {
    if (fd_ < 0 || out_.empty()) return;
    ssize_t w = ::write(fd_, out_.data(), out_.size());
    if (w > 0) {
      out_.erase(0, static_cast<size_t>(w));
    } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
      lost();
    }
  }

  int fd_ = -1;
  std::string out_;
};

// A terminal device, opened when the program initialises the port.
class DeviceLine : public HostLine {
 public:
  explicit DeviceLine(std::string path) : path_(std::move(path)) {}
  ~DeviceLine() override { closeFd(); }

  void open(const LineSettings& line) override {
    closeFd();
    line_ = line;
    fd_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return;  // the port delivers nothing; the next open tries again
    applyLine(fd_, line_);
    // Survey-wheel contacts and line drivers on adapters are fed from DTR and RTS.
    int bits = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd_, TIOCMBIS, &bits);
    latch_.reset(dsrLevel());
    serial_icounter_struct ic{};
    counted_ = ::ioctl(fd_, TIOCGICOUNT, &ic) == 0;
    lastCount_ = ic.dsr;
  }

  void configure(const LineSettings& line) override {
    line_ = line;
    if (fd_ >= 0) applyLine(fd_, line_);
  }

  void close() override { closeFd(); }

  void discardOutput() override {
    HostLine::discardOutput();
    if (fd_ >= 0) ::tcflush(fd_, TCOFLUSH);
  }

  bool dsr(int64_t) override {
    if (fd_ < 0) return false;
    bool level = dsrLevel();
    bool moved = false;
    serial_icounter_struct ic{};
    if (counted_ && ::ioctl(fd_, TIOCGICOUNT, &ic) == 0) {
      moved = ic.dsr != lastCount_;
      lastCount_ = ic.dsr;
    }
    return latch_.look(level, moved);
  }

  std::string describe() const override { return path_; }

 protected:
  void lost() override { closeFd(); }

 private:
  // A device without modem-status lines (a pseudo-terminal) reads DSR off.
  bool dsrLevel() const {
    int st = 0;
    return ::ioctl(fd_, TIOCMGET, &st) == 0 && (st & TIOCM_DSR);
  }

  void closeFd() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    out_.clear();
    counted_ = false;
  }

  std::string path_;
  LineSettings line_;
  bool counted_ = false;
  int lastCount_ = 0;
  DsrLatch latch_;
};

// A pseudo-terminal made at launch: another program opens the slave side and
// plays the meter, the GPS receiver or the PC. It lives as long as the
// endpoint, whether the program has the port open or not, so that the peer
// can connect before and stay connected after.
class PtyLine : public HostLine {
 public:
  static std::unique_ptr<PtyLine> make(const std::string& link, std::string* error) {
    auto line = std::unique_ptr<PtyLine>(new PtyLine);
    if (!line->create(error)) return nullptr;
    if (!link.empty() && !line->makeLink(link, error)) return nullptr;
    return line;
  }

  ~PtyLine() override {
    if (!link_.empty()) {
      char target[4096];
      ssize_t len = ::readlink(link_.c_str(), target, sizeof target - 1);
      if (len >= 0 && std::string(target, static_cast<size_t>(len)) == slave_)
        ::unlink(link_.c_str());
    }
    if (fd_ >= 0) ::close(fd_);
    if (keeper_ >= 0) ::close(keeper_);
  }

  // A pseudo-terminal has no line to set, and its modes belong to the peer.
  void open(const LineSettings&) override {}
  void close() override { out_.clear(); }
  bool dsr(int64_t) override { return false; }
  std::string describe() const override { return slave_; }

 protected:
  // Cannot happen while the keeper holds the slave open; if it does, the line
  // goes quiet rather than leaving a descriptor that polls ready for ever.
  void lost() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    out_.clear();
  }

 private:
  PtyLine() = default;

  bool create(std::string* error) {
    auto fail = [&](const char* what) {
      if (error) *error = std::string(what) + ": " + std::strerror(errno);
      return false;
    };
    fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return fail("cannot make a pseudo-terminal");
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    if (::grantpt(fd_) != 0 || ::unlockpt(fd_) != 0)
      return fail("cannot unlock the pseudo-terminal");
    char name[256];
    if (::ptsname_r(fd_, name, sizeof name) != 0) return fail("cannot name the pseudo-terminal");
    slave_ = name;
    // Holding the slave open keeps the master from reporting a hang-up (and
    // the machine's poll from spinning) while no peer is connected.
    keeper_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (keeper_ < 0) return fail("cannot open the pseudo-terminal");
    // Raw, so that nothing is echoed back and no byte is translated until
    // the peer sets modes of its own.
    termios t{};
    if (::tcgetattr(keeper_, &t) == 0) {
      makeRaw(t);
      ::tcsetattr(keeper_, TCSANOW, &t);
    }
    return true;
  }

  bool makeLink(const std::string& link, std::string* error) {
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0) {
      if (!S_ISLNK(st.st_mode)) {
        if (error) *error = link + " exists and is not a symbolic link; not replaced";
        return false;
      }
      ::unlink(link.c_str());
    }
    if (::symlink(slave_.c_str(), link.c_str()) != 0) {
      if (error) *error = "cannot make the link " + link + ": " + std::strerror(errno);
      return false;
    }
    link_ = link;
    return true;
  }

  int keeper_ = -1;
  std::string slave_;
  std::string link_;
};

}  // namespace

std::unique_ptr<SerialEndpoint> makeDeviceEndpoint(const std::string& path, std::string*) {
  return std::make_unique<DeviceLine>(path);
}

std::unique_ptr<SerialEndpoint> makePtyEndpoint(const std::string& endpointText,
                                                std::string* error) {
  std::string link = endpointText.size() > 4 ? endpointText.substr(4) : std::string();
  return PtyLine::make(link, error);
}

}  // namespace pc
