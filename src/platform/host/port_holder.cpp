// Only what the system shows is said: /proc/locks names every lock's owner
// to every user, a process's descriptors only to itself, its user and root.
// Nothing here opens the device (an open raises DTR and would reset a board
// on the line).
#include "platform/host/port_holder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace pc {

namespace {

struct DeviceId {
  bool known = false;
  bool character = false;
  dev_t dev = 0, rdev = 0;
  ino_t ino = 0;
};

DeviceId idOf(const std::string& path) {
  struct stat st {};
  DeviceId id;
  if (::stat(path.c_str(), &st) != 0) return id;
  id.known = true;
  id.character = S_ISCHR(st.st_mode);
  id.dev = st.st_dev;
  id.rdev = st.st_rdev;
  id.ino = st.st_ino;
  return id;
}

bool same(const DeviceId& a, const struct stat& b) {
  if (a.character && S_ISCHR(b.st_mode)) return a.rdev == b.st_rdev;
  return a.dev == b.st_dev && a.ino == b.st_ino;
}

std::string readFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string commandOf(int pid, const HolderSources& s) {
  return pid > 0 ? readFirstLine(s.proc + "/" + std::to_string(pid) + "/comm") : std::string();
}

bool running(int pid, const HolderSources& s) {
  struct stat st {};
  return pid > 0 && ::stat((s.proc + "/" + std::to_string(pid)).c_str(), &st) == 0;
}

PortHolder named(PortHolder::How how, int pid, const HolderSources& s) {
  PortHolder h;
  h.how = how;
  h.pid = pid;
  h.command = commandOf(pid, s);
  return h;
}

// Every process directory, this one left out.
std::vector<int> processes(const HolderSources& s) {
  std::vector<int> pids;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(s.proc.c_str()), ::closedir);
  if (!dir) return pids;
  const int self = static_cast<int>(::getpid());
  while (dirent* e = ::readdir(dir.get())) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    if (end != e->d_name && *end == 0 && pid > 0 && pid != self)
      pids.push_back(static_cast<int>(pid));
  }
  return pids;
}

// LCK..ttyUSB0 for /dev/ttyUSB0 (the device the path leads to); a device in
// a folder of /dev has the folder in its name ("LCK..pts_3").
std::string lockFileName(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  std::string name = real ? real : path;
  std::free(real);
  if (name.rfind("/dev/", 0) == 0)
    name = name.substr(5);
  else if (size_t slash = name.rfind('/'); slash != std::string::npos)
    name = name.substr(slash + 1);
  for (char& c : name)
    if (c == '/') c = '_';
  return "LCK.." + name;
}

std::string who(const PortHolder& h) {
  if (h.pid <= 0) return "";
  return (h.command.empty() ? std::string("a program") : h.command) + " (pid " +
         std::to_string(h.pid) + ")";
}

}  // namespace

int lockFilePid(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  char buf[32] = {};
  in.read(buf, sizeof buf - 1);
  const std::streamsize n = in.gcount();
  if (n <= 0) return 0;
  // Older programs write the pid as 4 bytes of a binary int. A pid is below
  // 2^22, so its top byte is 0, a byte no text lock holds: that tells the two
  // apart even where the low byte happens to be a digit.
  if (n == 4 && buf[3] == '\0') {
    int binary = 0;
    std::memcpy(&binary, buf, sizeof binary);
    return binary > 0 ? binary : 0;
  }
  char* end = nullptr;
  const long pid = std::strtol(buf, &end, 10);
  return end != buf && pid > 0 ? static_cast<int>(pid) : 0;
}

PortHolder lockHolder(const std::string& path, const HolderSources& s) {
  const DeviceId id = idOf(path);
  if (!id.known) return {};
  std::ifstream locks(s.proc + "/locks");
  const int self = static_cast<int>(::getpid());
  std::string line;
  bool ours = false;
  while (std::getline(locks, line)) {
    // "1: FLOCK  ADVISORY  WRITE 2371 00:1a:3 0 EOF"; a waiter's line has "->".
    std::istringstream fields(line);
    std::string number, kind, mode, access, place;
    long pid = 0;
    if (!(fields >> number >> kind) || kind == "->") continue;
    if (!(fields >> mode >> access >> pid >> place)) continue;
    unsigned major = 0, minor = 0;
    unsigned long inode = 0;
    if (std::sscanf(place.c_str(), "%x:%x:%lu", &major, &minor, &inode) != 3) continue;
    if (makedev(major, minor) != id.dev || inode != id.ino) continue;
    if (pid == self) {
      ours = true;
      continue;
    }
    if (pid > 0) return named(PortHolder::Lock, static_cast<int>(pid), s);
    // An open file description's lock (pid -1), or one of another namespace
    // (0): whoever has the device open is the likely owner.
    PortHolder h = openHolder(path, s);
    if (h.how == PortHolder::None) h = PortHolder{};
    h.how = PortHolder::Lock;
    return h;
  }
  if (ours) {
    PortHolder h;
    h.how = PortHolder::Lock;
    return h;
  }
  return {};
}

PortHolder lockFileHolder(const std::string& path, const HolderSources& s) {
  const std::string name = lockFileName(path);
  for (const std::string& dir : s.lockDirs) {
    const std::string file = dir + "/" + name;
    const int pid = lockFilePid(file);
    if (pid <= 0 || pid == static_cast<int>(::getpid()) || !running(pid, s)) continue;
    PortHolder h = named(PortHolder::LockFile, pid, s);
    h.lockFile = file;
    return h;
  }
  return {};
}

namespace {
// Every other process that has the device open (those this user may look
// into); stops at the first unless all are wanted.
std::vector<int> openers(const std::string& path, const HolderSources& s, bool all) {
  std::vector<int> found;
  const DeviceId id = idOf(path);
  if (!id.known) return found;
  for (int pid : processes(s)) {
    const std::string fdDir = s.proc + "/" + std::to_string(pid) + "/fd";
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(fdDir.c_str()), ::closedir);
    if (!dir) continue;  // not ours to look into
    while (dirent* e = ::readdir(dir.get())) {
      if (e->d_name[0] == '.') continue;
      struct stat st {};
      if (::stat((fdDir + "/" + e->d_name).c_str(), &st) == 0 && same(id, st)) {
        found.push_back(pid);
        if (!all) return found;
        break;
      }
    }
  }
  return found;
}
}  // namespace

PortHolder openHolder(const std::string& path, const HolderSources& s) {
  const std::vector<int> pids = openers(path, s, false);
  return pids.empty() ? PortHolder{} : named(PortHolder::Open, pids[0], s);
}

PortHolder exclusiveHolder(const std::string& path, const HolderSources& s) {
  // Which of those that have it open made it exclusive the system does not
  // say: gpsd, which does so, where it is one of them.
  PortHolder h;
  for (int pid : openers(path, s, true)) {
    PortHolder candidate = named(PortHolder::Exclusive, pid, s);
    if (h.pid == 0 || candidate.command == "gpsd") h = candidate;
    if (h.command == "gpsd") break;
  }
  if (h.pid == 0) {
    // Hidden from this user: gpsd, the usual holder, is named when it runs.
    for (int pid : processes(s))
      if (commandOf(pid, s) == "gpsd") {
        h = named(PortHolder::Exclusive, pid, s);
        h.guessed = true;
        break;
      }
  }
  h.how = PortHolder::Exclusive;
  return h;
}

PortHolder anyHolder(const std::string& path, const HolderSources& s) {
  PortHolder h = lockHolder(path, s);
  if (h.how == PortHolder::None) h = lockFileHolder(path, s);
  if (h.how == PortHolder::None) h = openHolder(path, s);
  return h;
}

std::string holderPhrase(const PortHolder& h) {
  const std::string name = who(h);
  switch (h.how) {
    case PortHolder::Lock:
      return name.empty() ? "it holds the device's lock" : name + " holds the device's lock";
    case PortHolder::LockFile:
      return (name.empty() ? std::string("a program") : name) + " holds its lock file " +
             h.lockFile;
    case PortHolder::Exclusive:
      if (name.empty()) return "it has the device open exclusively";
      if (h.guessed)
        return "it has the device open exclusively; " + name +
               " is running and opens the devices it serves so";
      return name + " has it open exclusively";
    case PortHolder::Open:
      return name + " has it open";
    default:
      return "";
  }
}

std::string inUseText(const PortHolder& h) {
  const std::string phrase = holderPhrase(h);
  if (h.pid <= 0) return "in use by another program (" + phrase + ")";
  return "in use by another program: " + phrase;
}

std::string heldMessage(const std::string& path, const PortHolder& h) {
  return path + ": " + inUseText(h);
}

std::string gpsdAdvice(int comNumber) {
  const std::string com = std::to_string(comNumber);
  return "  for a GPS receiver, leave it to gpsd and give the logger --com" + com +
         "=gpsd instead;\n"
         "  for a meter's adapter, stop gpsd holding it: sudo systemctl stop gpsd.socket gpsd\n"
         "  (and keep gpsd off USB adapters: USBAUTO=\"false\" in /etc/default/gpsd)\n";
}

}  // namespace pc
