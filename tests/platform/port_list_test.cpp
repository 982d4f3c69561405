// --list-ports on a made-up machine: a tree laid out as sysfs and /dev lay
// out a laptop's ports (two USB adapters, a real UART and its placeholders,
// the virtual consoles, a Bluetooth port), one of them held.
#include "platform/host/port_list.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class FakeMachine {
 public:
  FakeMachine() {
    char tmpl[] = "/tmp/fieldlogger-ports-XXXXXX";
    root = ::mkdtemp(tmpl);
  }
  ~FakeMachine() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  void file(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(root + path).parent_path());
    std::ofstream(root + path) << text << "\n";
  }
  void link(const std::string& path, const std::string& target) {
    fs::create_directories(fs::path(root + path).parent_path());
    fs::create_symlink(target, root + path);
  }
  void node(const std::string& name) { file("/dev/" + name, ""); }

  // A tty of sysfs: its class folder under devices at `at`, linked from
  // /sys/class/tty; device (a folder beside or above it) and its driver where given.
  void tty(const std::string& name, const std::string& at, const std::string& device = "",
           const std::string& driver = "", int type = -1) {
    const std::string dir = "/sys/devices/" + at + "/tty/" + name;
    fs::create_directories(root + dir);
    link("/sys/class/tty/" + name, "../../devices/" + at + "/tty/" + name);
    if (!device.empty()) {
      fs::create_directories(root + "/sys/devices/" + device);
      link(dir + "/device", fs::relative(root + "/sys/devices/" + device, root + dir).string());
      if (!driver.empty())
        link("/sys/devices/" + device + "/driver", "../../../bus/drivers/" + driver);
    }
    if (type >= 0) file(dir + "/type", std::to_string(type));
    node(name);
  }

  void usbDevice(const std::string& at, const std::string& vendor, const std::string& product,
                 const std::string& maker, const std::string& name) {
    file("/sys/devices/" + at + "/idVendor", vendor);
    file("/sys/devices/" + at + "/idProduct", product);
    if (!maker.empty()) file("/sys/devices/" + at + "/manufacturer", maker);
    file("/sys/devices/" + at + "/product", name);
  }

  std::string root;
};

// The laptop: a CP2102 cable (by-id link), an Arduino's CDC ACM port, the
// chipset's UART at ttyS0 and three placeholders, 64 consoles, rfcomm0.
void laptop(FakeMachine& m) {
  const std::string usb = "pci0000:00/0000:00:14.0/usb1";
  m.usbDevice(usb + "/1-2", "10c4", "ea60", "Silicon Labs", "CP2102 USB to UART Bridge Controller");
  m.tty("ttyUSB0", usb + "/1-2/1-2:1.0/ttyUSB0", usb + "/1-2/1-2:1.0/ttyUSB0", "cp210x");
  m.link("/dev/serial/by-id/usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0",
         "../../ttyUSB0");
  m.usbDevice(usb + "/1-3", "2341", "0043", "Arduino (www.arduino.cc)", "Arduino Uno");
  m.tty("ttyACM0", usb + "/1-3/1-3:1.0", usb + "/1-3/1-3:1.0", "cdc_acm");
  m.tty("ttyS0", "pnp0/00:05/00:05:0/00:05:0.0", "pnp0/00:05/00:05:0/00:05:0.0", "port", 4);
  for (int i = 1; i <= 3; ++i) {
    const std::string port = "platform/serial8250/serial8250:0/serial8250:0." + std::to_string(i);
    m.tty("ttyS" + std::to_string(i), port, port, "port", 0);
  }
  m.tty("ttyS4", "platform/serial8250/old", "platform/serial8250", "serial8250");  // no type
  for (int i = 0; i < 64; ++i) m.tty("tty" + std::to_string(i), "virtual/tty");
  m.tty("console", "virtual/tty");
  m.tty("rfcomm0", "virtual/tty");
  m.tty("ttyAMA0", "platform/fe201000.serial", "platform/fe201000.serial", "uart-pl011");
  m.tty("ttyUSB9", usb + "/1-4/1-4:1.0/ttyUSB9", usb + "/1-4/1-4:1.0/ttyUSB9", "ftdi_sio");
  // ... in sysfs, not in /dev (no node to open)
  fs::remove(m.root + "/dev/ttyUSB9");
}

std::string printed(const pc::PortListing& listing, bool plain) {
  char* text = nullptr;
  size_t size = 0;
  FILE* out = ::open_memstream(&text, &size);
  pc::printSerialPorts(out, listing, plain);
  std::fclose(out);
  std::string s(text, size);
  std::free(text);
  return s;
}

TEST(PortList, ThePortsAUserWouldCableTo) {
  FakeMachine m;
  laptop(m);
  const pc::PortListing listing = pc::listSerialPorts(m.root, {m.root + "/proc", {}});
  EXPECT_EQ(printed(listing, false),
            "/dev/ttyACM0  Arduino (www.arduino.cc) Arduino Uno, USB 2341:0043 (cdc_acm)\n"
            "/dev/ttyUSB0  Silicon Labs CP2102 USB to UART Bridge Controller, USB 10c4:ea60 "
            "(cp210x)\n"
            "              /dev/serial/by-id/"
            "usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0\n"
            "/dev/ttyS0    built-in serial port, 16550A\n"
            "/dev/ttyAMA0  serial port (uart-pl011)\n"
            "/dev/rfcomm0  Bluetooth serial port (rfcomm)\n");
  // For completion: every path, the stable link before the kernel's name.
  EXPECT_EQ(printed(listing, true),
            "/dev/ttyACM0\n"
            "/dev/serial/by-id/usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-"
            "port0\n"
            "/dev/ttyUSB0\n/dev/ttyS0\n/dev/ttyAMA0\n/dev/rfcomm0\n");
}

TEST(PortList, ABusyPortSaysWhoHoldsIt) {
  FakeMachine m;
  laptop(m);
  // A terminal program holds the adapter's lock.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    int fd = ::open((m.root + "/dev/ttyUSB0").c_str(), O_RDWR);
    ::flock(fd, LOCK_EX);
    (void)!::write(ready[1], "1", 1);
    ::pause();
    ::_exit(0);
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  const pc::PortListing listing = pc::listSerialPorts(m.root);
  const std::string text = printed(listing, false);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  const std::string comm = [] {
    std::ifstream in("/proc/self/comm");
    std::string s;
    std::getline(in, s);
    return s;
  }();
  EXPECT_NE(text.find("(cp210x)\n"
                      "              /dev/serial/by-id/"
                      "usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0\n"
                      "              in use by another program: " +
                      comm + " (pid " + std::to_string(holder) + ") holds the device's lock\n"),
            std::string::npos)
      << text;
  // Nothing is made of a held port in the plain form.
  EXPECT_EQ(printed(listing, true).find("in use"), std::string::npos);
}

TEST(PortList, NoPortsSaysSo) {
  FakeMachine m;
  m.tty("tty1", "virtual/tty");
  const pc::PortListing listing = pc::listSerialPorts(m.root, {m.root + "/proc", {}});
  EXPECT_EQ(printed(listing, false),
            "No serial ports found (a USB adapter shows once it is plugged in).\n");
  EXPECT_EQ(printed(listing, true), "");
}

}  // namespace
