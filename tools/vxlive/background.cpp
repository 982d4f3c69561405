/*
 * Runs a separate helper process that turns the user's picture into a PNG for the survey's
 * coordinate system, and keeps the last result. place() drives it: helper() finds the program, the
 * picture comes back through a temporary file and the box through a pipe, both read by readAll().
 * Picture, box and system number are stored together, only after every check has passed, so a
 * failure leaves the earlier result whole.
 */
#include "background.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmdline/program_path.h"

#ifndef VXLIVE_HELPER_DIR
#define VXLIVE_HELPER_DIR "."
#endif
#ifndef GIS_PACKAGE
#define GIS_PACKAGE "fieldlogger-gis"
#endif

namespace {

// Appends to out until end of file, starting a read again when a signal broke it off. After an
// error, what was read before it stays in out; place() ignores the result and judges by the
// contents.
bool readAll(int fd, std::string* out) {
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out->append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

bool Background::readable(std::string* error) const {
  const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = file_ + ": cannot open the background: " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  return true;
}

// Beside this program in the build tree; in the private folder of the
// editions once installed (VXLIVE_HELPER_DIR, relative to this program's),
// from the GIS package. Found from this program's place, also without /proc
// (a chroot); "" with *why saying where it looked.
std::string Background::helper(std::string* why) const {
  std::string tried;
  const std::string dir = cmdline::programFolder(argv0_.c_str(), &tried);
  if (dir.empty()) {
    *why =
        "cannot tell where vxlive is installed to find vxlive-background (looked at " + tried + ")";
    return "";
  }
  const std::string beside = dir + "vxlive-background";
  // dir is used as ending in a slash: with "/opt/x/" and the default "." this gives
  // "/opt/x/./vxlive-background".
  const std::string installed = dir + VXLIVE_HELPER_DIR "/vxlive-background";
  for (const std::string& path : {beside, installed})
    if (::access(path.c_str(), X_OK) == 0) return path;
  *why = "the background needs GDAL: install the " GIS_PACKAGE
         " package (vxlive-background is "
         "neither at " +
         beside + " nor at " + installed + ")";
  return "";
}

// Waits until the helper has finished. A failure is not remembered, so the next call for the same
// system runs the helper again.
bool Background::place(const LiveSystem& system, std::string* box, std::string* why) {
  if (system.epsg == 0) {
    *why = system.kind == CrsChoice::Kind::Local
               ? "a background needs map coordinates; the survey is drawn in local metres"
               : "the background waits for the first GPS fix (the UTM zone)";
    return false;
  }
  // epsg_ starts as 0, which was turned away above, so the first call never matches here.
  if (system.epsg == epsg_) {
    *box = box_;
    return true;
  }
  char png[] = "/tmp/vxlive-background-XXXXXX";
  const int pngFd = ::mkstemp(png);
  int out[2];
  // Close-on-exec keeps both pipe ends out of the helper; the copy that adddup2 puts on its
  // standard output does not inherit the flag.
  if (pngFd < 0 || ::pipe2(out, O_CLOEXEC) != 0) {
    *why = std::string("cannot make the picture: ") + std::strerror(errno);
    if (pngFd >= 0) {
      ::close(pngFd);
      ::unlink(png);
    }
    return false;
  }
  const std::string path = helper(why), epsg = std::to_string(system.epsg);
  if (path.empty()) {
    ::close(pngFd);
    ::unlink(png);
    ::close(out[0]);
    ::close(out[1]);
    return false;
  }
  // Started with the signals this program blocks unblocked again, its
  // standard output into the pipe.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  // Without this flag the empty mask set above would be ignored.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  const char* args[] = {path.c_str(), file_.c_str(), epsg.c_str(), png, nullptr};
  pid_t pid = -1;
  const int spawned =
      ::posix_spawn(&pid, path.c_str(), &actions, &attr, const_cast<char* const*>(args), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (spawned != 0) {
    pid = -1;
    std::fprintf(stderr, "vxlive: cannot start %s: %s\n", path.c_str(), std::strerror(spawned));
  }
  ::close(out[1]);
  std::string said;
  // Our own write end is closed by now, or this would never see the end of file. Reading comes
  // before waiting, since a helper blocked on a full pipe would never exit.
  readAll(out[0], &said);
  ::close(out[0]);
  int status = 0;
  while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::string bytes;
  // This descriptor was opened before the helper ran, so the helper must write into that same
  // file, not put a new one under its name.
  readAll(pngFd, &bytes);
  ::close(pngFd);
  ::unlink(png);
  double w = 0, s = 0, e = 0, n = 0;
  // The box test is written as a negation so that a NaN fails it too, as does a box without width
  // or height.
  if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || bytes.empty() ||
      std::sscanf(said.c_str(), "%lf %lf %lf %lf", &w, &s, &e, &n) != 4 || !(w < e && s < n)) {
    *why = "the picture could not be made (vxlive-background failed; see above)";
    return false;
  }
  char b[160];
  std::snprintf(b, sizeof b, "%.3f,%.3f,%.3f,%.3f", w, s, e, n);
  png_ = std::move(bytes);
  epsg_ = system.epsg;
  box_ = b;
  *box = box_;
  return true;
}
