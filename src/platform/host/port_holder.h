// Who holds a serial device: the process whose lock is on it (flock or
// fcntl, in /proc/locks), the one named by its UUCP lock file
// (/run/lock/LCK..ttyUSB0), or one that has it open (/proc/PID/fd), as far
// as the system lets this user see; and what to say of it. The device
// endpoints, the launcher and --list-ports say it the same way.
#pragma once
#include <string>
#include <vector>

namespace pc {

struct PortHolder {
  enum How {
    None,       // nobody else is seen to have it
    Lock,       // a lock on the device
    LockFile,   // a UUCP lock file
    Exclusive,  // opened exclusively (TIOCEXCL: other opens fail with EBUSY)
    Open,       // open, nothing more
  };
  How how = None;
  int pid = 0;           // 0: the system does not say
  std::string command;   // its name ("gpsd"), where the system says
  std::string lockFile;  // LockFile: its path
  // Exclusive, by a process the system hides from this user: named because
  // it runs and opens devices so (gpsd).
  bool guessed = false;
};

// Where the system says it; tests point these at trees of their own.
struct HolderSources {
  std::string proc = "/proc";
  std::vector<std::string> lockDirs = {"/run/lock", "/var/lock"};
};

// The holder of a lock on the device (how Lock), or None. A lock of this
// process, or of one the system does not name, is a Lock with pid 0.
PortHolder lockHolder(const std::string& path, const HolderSources& sources = {});
// The process named by a UUCP lock file of the device, while it runs and is
// not this one (how LockFile), or None: a stale file counts for nothing.
PortHolder lockFileHolder(const std::string& path, const HolderSources& sources = {});
// The pid a lock file names: as text (ten characters and a line feed), or,
// from older programs, as a binary int; 0 when it names none.
int lockFilePid(const std::string& file);
// Another process that has the device open, among those this user may look
// into (how Open), or None.
PortHolder openHolder(const std::string& path, const HolderSources& sources = {});
// The holder of a device that another program opened exclusively (how
// Exclusive): the one seen to have it open, else a running gpsd (guessed),
// else nobody named.
PortHolder exclusiveHolder(const std::string& path, const HolderSources& sources = {});
// Whoever is seen to hold the device, by its lock, its lock file or an open
// descriptor (an exclusive open only an open of our own reveals): for listings.
PortHolder anyHolder(const std::string& path, const HolderSources& sources = {});

// "gpsd (pid 812) has it open exclusively", "it holds the device's lock"
// (for a holder not named), ...; empty for None.
std::string holderPhrase(const PortHolder& holder);
// "in use by another program: gpsd (pid 812) has it open exclusively", or
// "in use by another program (it holds the device's lock)" for a holder not named.
std::string inUseText(const PortHolder& holder);
// The same after the device's path: "PATH: in use by another program: ..."
std::string heldMessage(const std::string& path, const PortHolder& holder);
// What to do when gpsd holds the device of COMn: lines to print below the
// message, each indented and ended by a line feed.
std::string gpsdAdvice(int comNumber);

}  // namespace pc
