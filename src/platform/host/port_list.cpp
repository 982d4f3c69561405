/*
 * Builds the list of serial ports from the tty entries of sysfs and prints it. Each entry is
 * classified by its name, its UART type and its driver, and dropped when no real port or no /dev
 * node stands behind it; those kept get their by-id links and their holder, then are sorted by
 * kind and name. File access goes through the given root, while the paths shown to the user leave
 * the root out. A listing is built first and printed afterwards, so printing reads nothing from
 * the system.
 */
#include "platform/host/port_list.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace pc {

namespace {

namespace fs = std::filesystem;

// The order here is the order of the listing: the sort compares these values, so USB adapters come
// first and Bluetooth last.
enum Kind { Usb, BuiltIn, Board, Bluetooth };

std::string firstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

bool startsWith(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

// Names sort by their letters, then by their number: ttyS2 before ttyS10.
bool naturalLess(const std::string& a, const std::string& b) {
  // "/dev/ttyS10" splits into ("/dev/ttyS", 10) and "/dev/ttyS2" into ("/dev/ttyS", 2), so the
  // numbers decide. A name without a number gets -1 and comes before the same name with 0.
  auto split = [](const std::string& s) {
    size_t digits = s.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(s[digits - 1]))) --digits;
    return std::make_pair(s.substr(0, digits),
                          digits < s.size() ? std::atol(s.c_str() + digits) : -1L);
  };
  return split(a) < split(b);
}

std::string driverOf(const fs::path& device) {
  std::error_code ec;
  // The link's last component is the driver's name; without a link the name is empty, which the
  // callers take as "no driver known".
  const fs::path driver = fs::read_symlink(device / "driver", ec);
  return ec ? std::string() : driver.filename().string();
}

// The 8250 family's port types (serial_core's "type"): 0 is no port at all.
std::string uartName(int type) {
  // Indexed by the type number, so the order must stay: 4 gives "16550A", 13 gives "RSA", and 14
  // falls through to "type 14".
  static const char* kNames[] = {"",       "8250",  "16450",   "16550", "16550A",
                                 "Cirrus", "16650", "16650V2", "16750", "Startech",
                                 "16C950", "16654", "16850",   "RSA"};
  if (type > 0 && type < static_cast<int>(sizeof kNames / sizeof kNames[0])) return kNames[type];
  return "type " + std::to_string(type);
}

// The USB device above an interface: the first folder up that has idVendor.
std::string usbWhat(const fs::path& device, const fs::path& sysRoot) {
  std::error_code ec;
  // Sysfs entries are links, so the path is resolved first: parent_path() only cuts text and would
  // otherwise climb the wrong folders. A device that does not resolve leaves this path empty, and
  // the loop is then skipped for the general text below.
  fs::path at = fs::canonical(device, ec);
  const fs::path stop = fs::canonical(sysRoot, ec);
  const std::string driver = driverOf(device);
  for (; !ec && !at.empty() && at != stop && at != at.root_path(); at = at.parent_path()) {
    if (!fs::exists(at / "idVendor")) continue;
    const std::string maker = firstLine(at / "manufacturer");
    const std::string product = firstLine(at / "product");
    std::string what = product;
    // The maker is put in front only where the product does not already begin with it: "FTDI" and
    // "FT232R USB UART" are joined, "FTDI Cable" stays as it is.
    if (!maker.empty() && product.rfind(maker, 0) != 0)
      what = product.empty() ? maker : maker + " " + product;
    if (what.empty()) what = "USB serial adapter";
    what += ", USB " + firstLine(at / "idVendor") + ":" + firstLine(at / "idProduct");
    return driver.empty() ? what : what + " (" + driver + ")";
  }
  return driver.empty() ? "USB serial adapter" : "USB serial adapter (" + driver + ")";
}

struct Found {
  Kind kind;
  ListedPort port;
};

// What a tty of sysfs is, if it is a port to list.
bool classify(const std::string& name, const fs::path& tty, const fs::path& sysRoot, Found* out) {
  // Fills in only the kind and the description, and only when it returns true; device path, links
  // and holder are the caller's to add.
  std::error_code ec;
  const fs::path device = tty / "device";
  const bool hasDevice = fs::exists(device, ec);
  // serial_core's ports say their UART type; 0 is a placeholder with no port behind it.
  const bool typed = fs::exists(tty / "type", ec);
  // -1 stands for no type file. A file that holds no number reads as 0 and so counts as a
  // placeholder too.
  const int type = typed ? std::atoi(firstLine(tty / "type").c_str()) : -1;
  if (typed && type == 0) return false;
  // Must come before the device test, as an rfcomm tty is listed even without a device entry.
  if (startsWith(name, "rfcomm")) {
    out->kind = Bluetooth;
    out->port.what = "Bluetooth serial port (rfcomm)";
    return true;
  }
  if (!hasDevice) return false;  // consoles, pseudo-terminals, ttyprintk
  const std::string driver = driverOf(device);
  if (startsWith(name, "ttyUSB") || startsWith(name, "ttyACM")) {
    out->kind = Usb;
    out->port.what = usbWhat(device, sysRoot);
    return true;
  }
  if (startsWith(name, "ttyS")) {
    // Without a type to say so, the 8250 platform driver's ports are its placeholders.
    if (!typed && (driver.empty() || driver == "serial8250")) return false;
    out->kind = BuiltIn;
    out->port.what = "built-in serial port" + (typed ? ", " + uartName(type) : std::string());
    return true;
  }
  out->kind = Board;
  out->port.what = "serial port" + (typed ? ", " + uartName(type) : std::string()) +
                   (driver.empty() || driver == "port" ? "" : " (" + driver + ")");
  return true;
}

// The stable names udev gives each port: tty name -> links.
std::map<std::string, std::vector<std::string>> byIdLinks(const fs::path& root) {
  std::map<std::string, std::vector<std::string>> links;
  std::error_code ec;
  for (const char* folder : {"dev/serial/by-id"}) {
    for (const auto& e : fs::directory_iterator(root / folder, ec)) {
      std::error_code lec;
      // A link to "../../ttyUSB0" is filed under "ttyUSB0", the name the tty has in sysfs.
      const fs::path target = fs::read_symlink(e.path(), lec);
      if (lec) continue;
      links[target.filename().string()].push_back("/" + std::string(folder) + "/" +
                                                  e.path().filename().string());
    }
  }
  // A folder is read in no fixed order; sorting keeps the output the same from run to run.
  for (auto& [name, list] : links) std::sort(list.begin(), list.end());
  return links;
}

// A gpsd whose descriptors this user may not look into.
std::string hiddenGpsd(const HolderSources& sources) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(sources.proc.c_str()), ::closedir);
  if (!dir) return "";
  while (dirent* e = ::readdir(dir.get())) {
    const std::string pid = e->d_name;
    if (pid.empty() || !std::isdigit(static_cast<unsigned char>(pid[0]))) continue;
    if (firstLine(sources.proc + "/" + pid + "/comm") != "gpsd") continue;
    std::unique_ptr<DIR, int (*)(DIR*)> fds(::opendir((sources.proc + "/" + pid + "/fd").c_str()),
                                            ::closedir);
    // Where the descriptors can be read no note is needed, since the search for holders looks
    // through them itself.
    if (!fds)
      return "gpsd (pid " + pid +
             ") is running: this user cannot see which of these ports it holds (root can)";
  }
  return "";
}

}  // namespace

PortListing listSerialPorts(const std::string& root, const HolderSources& sources) {
  const fs::path top = root.empty() ? fs::path("/") : fs::path(root);
  const fs::path sys = top / "sys";
  const auto links = byIdLinks(top);
  std::vector<Found> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(sys / "class" / "tty", ec)) {
    const std::string name = e.path().filename().string();
    Found f;
    if (!classify(name, e.path(), sys, &f)) continue;
    std::error_code dec;
    // Looked for under the root, as is the holder below, while the device path stored is the plain
    // "/dev/" one.
    if (!fs::exists(top / "dev" / name, dec)) continue;  // no node to open
    f.port.device = "/dev/" + name;
    if (auto l = links.find(name); l != links.end()) f.port.links = l->second;
    f.port.holder = anyHolder((top / "dev" / name).string(), sources);
    found.push_back(std::move(f));
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    return naturalLess(a.port.device, b.port.device);
  });
  PortListing listing;
  for (Found& f : found) listing.ports.push_back(std::move(f.port));
  // Set whether or not ports were found, so it can follow an empty list too.
  listing.note = hiddenGpsd(sources);
  return listing;
}

void printSerialPorts(FILE* out, const PortListing& listing, bool plain) {
  // Neither the "none found" line nor the note may appear here, as each line is taken for a path;
  // an empty listing prints nothing.
  if (plain) {
    for (const ListedPort& p : listing.ports) {
      for (const std::string& link : p.links) std::fprintf(out, "%s\n", link.c_str());
      std::fprintf(out, "%s\n", p.device.c_str());
    }
    return;
  }
  if (listing.ports.empty()) {
    std::fprintf(out, "No serial ports found (a USB adapter shows once it is plugged in).\n");
  }
  size_t width = 0;
  for (const ListedPort& p : listing.ports) width = std::max(width, p.device.size());
  // With "/dev/ttyUSB0" (12 characters) the longest, descriptions start after 14 columns, and
  // links and holders are padded to the same column.
  const int indent = static_cast<int>(width) + 2;
  for (const ListedPort& p : listing.ports) {
    std::fprintf(out, "%-*s%s\n", indent, p.device.c_str(), p.what.c_str());
    for (const std::string& link : p.links) std::fprintf(out, "%*s%s\n", indent, "", link.c_str());
    if (p.holder.how != PortHolder::None)
      std::fprintf(out, "%*s%s\n", indent, "", inUseText(p.holder).c_str());
  }
  if (!listing.note.empty()) std::fprintf(out, "%s\n", listing.note.c_str());
}

}  // namespace pc
