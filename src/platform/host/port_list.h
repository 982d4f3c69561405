// The serial ports a user would cable to, for --list-ports: USB adapters
// with their names and stable /dev/serial/by-id links, the built-in UARTs
// that have a port behind them, other boards' UARTs, Bluetooth rfcomm
// devices; never the virtual consoles or the placeholders of UARTs that are
// not there. Each busy one says who holds it. Read from sysfs and /dev under
// a root (tests give a tree of their own), without opening any device.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/port_holder.h"

namespace pc {

struct ListedPort {
  std::string device;              // "/dev/ttyUSB0"
  std::vector<std::string> links;  // "/dev/serial/by-id/usb-FTDI_..."
  std::string what;                // "FTDI FT232R USB UART, USB 0403:6001 (ftdi_sio)"
  PortHolder holder;
};

struct PortListing {
  std::vector<ListedPort> ports;
  // Said below the list: a gpsd this user may not look into, whose
  // exclusive holds the list cannot show.
  std::string note;
};

// root: "" for the system's own /sys and /dev.
PortListing listSerialPorts(const std::string& root = "", const HolderSources& sources = {});

// A port a line with what it is, its links and its holder below it; plain:
// every path a user may give (links first), one a line and nothing else,
// for shell completion.
void printSerialPorts(FILE* out, const PortListing& listing, bool plain);

}  // namespace pc
