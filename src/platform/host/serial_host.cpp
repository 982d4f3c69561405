// Host serial endpoints: terminal devices opened with termios, and
// pseudo-terminals made for another program.
//
// Whatever happens on the host side (a device that is missing, an adapter
// pulled out mid-survey), an endpoint never blocks (but to drain its output
// before a change of speed), never throws and never leaves a descriptor in
// the machine's poll set that is ready for ever: a line that fails just goes
// quiet, says why in health(), and the logging run notices the silence by its
// own rules.
//
// Reads follow poll(): the descriptor is read when the machine's poll found
// it readable (or a hang-up), and until a read comes back short, so that a
// resting program makes no read that only says EAGAIN.
#include "platform/host/serial_host.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/host/gpsd_line.h"
#include "platform/host/port_holder.h"
#include "platform/machine/device_access.h"

namespace pc {

namespace {

bool speedFor(int baud, speed_t* out) {
  static const std::pair<int, speed_t> kSpeeds[] = {
      {110, B110},     {150, B150},     {300, B300},     {600, B600},
      {1200, B1200},   {2400, B2400},   {4800, B4800},   {9600, B9600},
      {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};
  for (auto [b, s] : kSpeeds)
    if (b == baud) {
      *out = s;
      return true;
    }
  return false;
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

constexpr tcflag_t kFormatBits = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

}  // namespace

bool termiosForLine(termios& t, const LineSettings& line) {
  speed_t speed;
  if (!speedFor(line.baud, &speed)) return false;
  makeRaw(t);
  t.c_cflag &= ~(kFormatBits | CRTSCTS);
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
  ::cfsetispeed(&t, speed);
  ::cfsetospeed(&t, speed);
  return true;
}

namespace {

// What both kinds share: bytes in and out through a non-blocking descriptor.
class HostLine : public SerialEndpoint {
 public:
  size_t read(uint8_t* buf, size_t n, int64_t) override {
    if (fd_ < 0 || n == 0 || !readable_) return 0;
    ssize_t r = ::read(fd_, buf, n);
    if (r > 0) {
      if (static_cast<size_t>(r) < n) readable_ = false;
      return static_cast<size_t>(r);
    }
    if (r < 0 && (errno == EAGAIN || errno == EINTR)) {
      readable_ = false;
      return 0;
    }
    lost(r < 0 ? errno : 0);
    return 0;
  }

  size_t write(const uint8_t* buf, size_t n, int64_t nowMs) override {
    if (fd_ < 0) return n;  // a dead line: what is sent is lost, as on a loose cable
    if (n == 0) return 0;
    ssize_t w = ::write(fd_, buf, n);
    if (w > 0) {
      // Kept in microseconds: a program that writes a byte at a time would
      // otherwise be told a millisecond a byte.
      const int64_t from = std::max(drainDueUs_, nowMs * 1000);
      drainDueUs_ = from + w * byteTimeUs(baud_);
      return static_cast<size_t>(w);
    }
    if (w < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    lost(w < 0 ? errno : 0);
    return n;
  }

  // The kernel's queue: bytes written that the line has not sent yet.
  size_t pendingOutput(int64_t) const override {
    int queued = 0;
    if (fd_ < 0 || ::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued < 0) return 0;
    return static_cast<size_t>(queued);
  }

  void discardOutput() override {
    if (fd_ >= 0) ::tcflush(fd_, TCOFLUSH);
  }

  void drainOutput() override {
    if (fd_ >= 0 && pendingOutput(0) > 0) ::tcdrain(fd_);
  }

  int pollFd() const override { return fd_; }
  uint64_t pollFdSerial() const override { return fdSerial_; }
  void polled(short revents) override {
    if (revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) readable_ = true;
  }

  // The kernel's queue gives no event when it empties: the machine wakes when
  // the bytes written should have left at the line's speed.
  // While bytes wait, the machine looks again when the next of them should
  // have gone, so that a program keeping only a few bytes queued (the
  // upload) keeps the line busy.
  int64_t nextEventMs(int64_t nowMs) const override {
    const int64_t nowUs = nowMs * 1000;
    if (drainDueUs_ <= nowUs) return -1;
    return (std::min(drainDueUs_, nowUs + byteTimeUs(baud_)) + 999) / 1000;
  }

 protected:
  // The descriptor failed (errno, or 0 for an end of file): stop using it.
  virtual void lost(int err) = 0;

  void dropFd() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    readable_ = false;
    drainDueUs_ = 0;
  }

  // A descriptor of the line's, opened now.
  void adopt(int fd) {
    fd_ = fd;
    fdSerial_ = newDescriptorSerial();
  }

  int fd_ = -1;
  uint64_t fdSerial_ = 0;
  bool readable_ = false;
  int baud_ = 9600;
  int64_t drainDueUs_ = 0;
};

bool isPseudoTerminal(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  unsigned m = major(st.st_rdev);
  return m >= 136 && m <= 143;  // the Unix 98 pseudo-terminal slaves
}

// A terminal device (a serial port, a USB or Bluetooth adapter, another
// program's pseudo-terminal). It is opened and locked (flock, as other
// serial programs lock it) when the endpoint is made, so that the launcher
// can say at once what is wrong, and held for the whole session; a device
// that is missing or goes away is looked for again at every open of the port
// and, while the port is open, once a second. A device another program
// holds (its lock, a live UUCP lock file, an exclusive open) is not used,
// and its holder is named where the system shows it.
class DeviceLine : public HostLine {
 public:
  explicit DeviceLine(std::string path) : path_(std::move(path)) { attach(); }
  ~DeviceLine() override { dropFd(); }

  void open(const LineSettings& line) override {
    portOpen_ = true;
    if (fd_ < 0) attach();
    if (fd_ < 0) {
      line_ = line;
      return;
    }
    ::tcflush(fd_, TCIFLUSH);  // what came while the port was closed is not for the program
    readable_ = true;
    setLine(line);
  }

  // The device stays open (and locked) while the program has the port closed.
  void close() override { portOpen_ = false; }

  bool setLine(const LineSettings& line) override {
    if (fd_ < 0) {
      line_ = line;  // taken when the device is there again
      return false;
    }
    termios old{}, t{};
    if (::tcgetattr(fd_, &old) != 0) {  // not a terminal: bytes still flow
      line_ = line;
      baud_ = line.baud;
      return true;
    }
    t = old;
    if (!termiosForLine(t, line)) return refuse(line, "no such speed");
    if (::tcsetattr(fd_, TCSANOW, &t) != 0) return refuse(line, std::strerror(errno));
    // tcsetattr succeeds when any part of the change was made: look at what
    // the device kept. A pseudo-terminal keeps 8 bits without parity
    // whatever it is told, and carries bytes all the same.
    termios now{};
    bool kept = ::tcgetattr(fd_, &now) == 0 && ::cfgetospeed(&now) == ::cfgetospeed(&t) &&
                (pty_ || (now.c_cflag & kFormatBits) == (t.c_cflag & kFormatBits));
    if (!kept) {
      ::tcsetattr(fd_, TCSANOW, &old);
      return refuse(line, "the device cannot do it");
    }
    line_ = line;
    baud_ = line.baud;
    health_ = {};
    return true;
  }

  size_t read(uint8_t* buf, size_t n, int64_t nowMs) override {
    if (fd_ < 0 && portOpen_ && nowMs - lastTryMs_ >= 1000) {
      lastTryMs_ = nowMs;
      attach();
      if (fd_ >= 0) setLine(line_);
    }
    return HostLine::read(buf, n, nowMs);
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
  EndpointHealth health() const override { return health_; }

 protected:
  void lost(int err) override {
    dropFd();
    health_ = {EndpointHealth::Waiting,
               path_ + ": " + (err ? std::strerror(err) : "the device went away")};
  }

 private:
  void attach() {
    dropFd();
    int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      const int err = errno;
      if (err == EACCES || err == EPERM)
        health_ = {EndpointHealth::Denied, permissionFix(path_)};
      else if (err == EBUSY)  // opened exclusively (TIOCEXCL), as gpsd opens its devices
        held(PortHolder::Exclusive, [&] { return exclusiveHolder(path_); });
      else
        health_ = {EndpointHealth::Waiting, path_ + ": " + std::strerror(err)};
      return;
    }
    // Two programs reading one meter would each get half of its strings.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      ::close(fd);
      held(PortHolder::Lock, [&] {
        PortHolder holder = lockHolder(path_);
        holder.how = PortHolder::Lock;
        return holder;
      });
      return;
    }
    // Root opens a device that another program opened exclusively all the
    // same; a program that locks it with a lock file instead is as much its holder.
    int exclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive) {
      ::close(fd);
      held(PortHolder::Exclusive, [&] { return exclusiveHolder(path_); });
      return;
    }
    if (PortHolder holder = lockFileHolder(path_); holder.how != PortHolder::None) {
      ::close(fd);
      held(PortHolder::LockFile, [&] { return holder; });
      return;
    }
    adopt(fd);
    readable_ = true;
    health_ = {};
    pty_ = isPseudoTerminal(fd_);
    // Raw at once, so that the device echoes nothing back while the port waits.
    termios t{};
    if (::tcgetattr(fd_, &t) == 0 && termiosForLine(t, line_)) ::tcsetattr(fd_, TCSANOW, &t);
    baud_ = line_.baud;
    // Survey-wheel contacts and line drivers on adapters are fed from DTR and RTS.
    int bits = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd_, TIOCMBIS, &bits);
    latch_.reset(dsrLevel());
    serial_icounter_struct ic{};
    counted_ = ::ioctl(fd_, TIOCGICOUNT, &ic) == 0;
    lastCount_ = ic.dsr;
  }

  // The holder is looked for once for each way the device is held: a look
  // goes through every process, and a held port is tried again every second.
  template <typename Find>
  void held(PortHolder::How how, Find find) {
    if (health_.kind == EndpointHealth::Held && heldHow_ == how) return;
    const PortHolder holder = find();
    heldHow_ = how;
    health_ = {EndpointHealth::Held, heldMessage(path_, holder)};
    health_.holder = holder.pid > 0 ? holder.command : std::string();
  }

  bool refuse(const LineSettings& line, const std::string& why) {
    health_ = {EndpointHealth::Refused, describeLine(line) + " refused: " + why};
    return false;
  }

  // A device without modem-status lines (a pseudo-terminal) reads DSR off.
  bool dsrLevel() const {
    int st = 0;
    return ::ioctl(fd_, TIOCMGET, &st) == 0 && (st & TIOCM_DSR);
  }

  std::string path_;
  LineSettings line_;
  EndpointHealth health_;
  PortHolder::How heldHow_ = PortHolder::None;  // what health_ says, while Held
  bool portOpen_ = false;
  bool pty_ = false;
  int64_t lastTryMs_ = 0;
  bool counted_ = false;
  int lastCount_ = 0;
  DsrLatch latch_;
};

// A pseudo-terminal made at launch: another program opens the slave side and
// plays the meter, the GPS receiver or the PC. It lives as long as the
// endpoint, whether the program has the port open or not, so that the peer
// can connect before and stay connected after. It takes any line settings:
// they mean nothing to a pseudo-terminal, and its modes belong to the peer.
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
    dropFd();
    if (keeper_ >= 0) ::close(keeper_);
  }

  void open(const LineSettings& line) override {
    baud_ = line.baud;
    readable_ = true;
  }
  bool setLine(const LineSettings& line) override {
    baud_ = line.baud;
    return true;
  }
  bool dsr(int64_t) override { return false; }
  std::string describe() const override { return slave_; }
  std::string label() const override { return link_.empty() ? slave_ : link_; }
  EndpointHealth health() const override {
    if (fd_ < 0) return {EndpointHealth::Waiting, slave_ + ": the pseudo-terminal failed"};
    return {};
  }

 protected:
  // Cannot happen while the keeper holds the slave open; if it does, the line
  // goes quiet rather than leaving a descriptor that polls ready for ever.
  void lost(int) override { dropFd(); }

 private:
  PtyLine() = default;

  bool create(std::string* error) {
    auto fail = [&](const char* what) {
      if (error) *error = std::string(what) + ": " + std::strerror(errno);
      return false;
    };
    adopt(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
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
    readable_ = true;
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

std::unique_ptr<SerialEndpoint> makeEndpoint(const std::string& endpointText, std::string* error) {
  bool known = false;
  if (auto ep = makeRegisteredEndpoint(endpointText, &known); known) {
    if (!ep && error) *error = "cannot make " + endpointText;
    return ep;
  }
  if (isGpsdEndpoint(endpointText)) return makeGpsdEndpoint(endpointText, error);
  if (endpointText == "pty" || endpointText.rfind("pty:", 0) == 0) {
    std::string link = endpointText.size() > 4 ? endpointText.substr(4) : std::string();
    return PtyLine::make(link, error);
  }
  if (!endpointText.empty() && endpointText[0] == '/')
    return std::make_unique<DeviceLine>(endpointText);
  if (error)
    *error = "unknown port endpoint '" + endpointText + "' (a device path, pty, gpsd, or sim:...)";
  return nullptr;
}

}  // namespace pc
