#include "output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "export_run.h"
#include "output.h"

namespace {

// The file being written beside the output, removed when the run is
// interrupted.
char g_temp[4096];

void removeTemp(int sig) {
  if (g_temp[0]) ::unlink(g_temp);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void say(std::FILE* messages, const std::string& file, const char* what) {
  std::fprintf(messages, "vxexport: %s: %s\n", file.c_str(), what);
}

void sayError(std::FILE* messages, const std::string& file, const char* what, int error) {
  std::fprintf(messages, "vxexport: %s: %s: %s\n", file.c_str(), what, std::strerror(error));
}

// True when the output is one of the inputs (a run would replace it).
bool isInput(const Options& o, const struct stat& out) {
  for (const std::string& name : o.files) {
    struct stat in {};
    if (name != "-" && ::stat(name.c_str(), &in) == 0 && in.st_dev == out.st_dev &&
        in.st_ino == out.st_ino)
      return true;
  }
  return false;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// What a file written is on the disk before it is renamed into place, so
// that a power cut leaves the older file or the new one whole; false with
// errno set.
bool syncFile(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  return !S_ISREG(st.st_mode) || ::fsync(fd) == 0;
}

// The folder after a rename in it, so that the new name is on the disk.
bool syncFolder(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Some file systems cannot sync a folder (EINVAL): they keep no more.
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  const int error = errno;
  ::close(fd);
  errno = error;
  return ok;
}

bool syncPath(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = syncFile(fd);
  const int error = errno;
  ::close(fd);
  errno = error;
  return ok;
}

// A device, a pipe, or a new file through a symbolic link: written where it
// is (there is no older file to keep).
int inPlace(const Options& o, std::FILE* messages, bool progress) {
  std::FILE* out = std::fopen(o.output.c_str(), "wb");
  if (!out) {
    sayError(messages, o.output, "cannot open", errno);
    return 1;
  }
  bool failed = false;
  int status = runExport(o, out, messages, progress, &failed);
  const bool synced = failed || (std::fflush(out) == 0 && syncFile(::fileno(out)));
  if (!synced) {
    sayError(messages, o.output, "cannot write", errno);
    status = 1;
  }
  if (std::fclose(out) != 0 && !failed && synced) {
    sayError(messages, o.output, "cannot write", errno);
    status = 1;
  }
  return status;
}

// The scratch directory being written, removed when the run is interrupted
// (with the files GDAL makes in it: only calls safe in a signal handler).
char g_scratch[4096];

void removeScratch(int sig) {
  static const char* const kFiles[] = {"/export.gpkg",     "/export.gpkg-journal",
                                       "/export.gpkg-wal", "/export.gpkg-shm",
                                       "/export.tif",      "/export.tif.aux.xml"};
  const size_t n = strnlen(g_scratch, sizeof g_scratch);
  char path[sizeof g_scratch + 32];
  for (const char* f : kFiles) {
    std::memcpy(path, g_scratch, n);
    std::memcpy(path + n, f, strlen(f) + 1);
    ::unlink(path);
  }
  if (n) ::rmdir(g_scratch);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// A private directory for a file written through GDAL (which wants a path,
// and may make files of its own beside it), in dir; removed with all in it.
struct Scratch {
  std::string dir;
  void (*oldInt)(int) = nullptr, (*oldTerm)(int) = nullptr, (*oldHup)(int) = nullptr;
  explicit Scratch(const std::string& in) {
    std::string t = in + "/.vxexport.XXXXXX";
    if (t.size() + 32 >= sizeof g_scratch || !::mkdtemp(t.data())) return;
    dir = t;
    std::memcpy(g_scratch, t.c_str(), t.size() + 1);
    oldInt = std::signal(SIGINT, removeScratch);
    oldTerm = std::signal(SIGTERM, removeScratch);
    oldHup = std::signal(SIGHUP, removeScratch);
  }
  ~Scratch() {
    if (dir.empty()) return;
    if (DIR* d = ::opendir(dir.c_str())) {
      while (dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
          std::remove((dir + "/" + e->d_name).c_str());
      ::closedir(d);
    }
    ::rmdir(dir.c_str());
    std::signal(SIGINT, oldInt);
    std::signal(SIGTERM, oldTerm);
    std::signal(SIGHUP, oldHup);
    g_scratch[0] = 0;
  }
};

bool copyFile(const std::string& from, std::FILE* to) {
  std::FILE* f = std::fopen(from.c_str(), "rb");
  if (!f) return false;
  const bool ok = copyStream(f, to);
  std::fclose(f);
  return ok;
}

// GeoPackage and GeoTIFF: written whole in a scratch directory, then
// renamed into place at target (beside it, so on the same file system) or
// copied to standard output or to what is not a regular file.
int gdalExport(const Options& o, const std::string& target, std::FILE* messages, bool progress) {
  const bool toStdout = o.output.empty();
  if (toStdout && ::isatty(STDOUT_FILENO)) {
    std::fprintf(messages, "vxexport: will not write a binary file to a terminal (use -o FILE)\n");
    return 2;
  }
  struct stat st {};
  const bool exists = !toStdout && ::lstat(target.c_str(), &st) == 0;
  const bool regularTarget = !toStdout && (!exists || S_ISREG(st.st_mode));
  std::string dir = "/tmp";
  if (const char* t = std::getenv("TMPDIR"); t && *t) dir = t;
  if (regularTarget) dir = folderOf(target);
  Scratch scratch(dir);
  const char* name = toStdout ? "standard output" : o.output.c_str();
  if (scratch.dir.empty()) {
    std::fprintf(messages, "vxexport: %s: cannot create a file beside it: %s\n", name,
                 std::strerror(errno));
    return 1;
  }
  const std::string path =
      scratch.dir + (o.format == Format::Gpkg ? "/export.gpkg" : "/export.tif");
  bool failed = false;
  const int status = runExport(o, stdout, messages, progress, &failed, path);
  if (failed) {
    if (!toStdout)
      say(messages, o.output,
          exists ? "not written; the older file is left as it was" : "not written");
    return status ? status : 1;
  }
  if (regularTarget) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(path.c_str(), ::lstat(target.c_str(), &st) == 0 ? st.st_mode & 07777 : 0666 & ~mask);
    if (!syncPath(path) || std::rename(path.c_str(), target.c_str()) != 0) {
      std::fprintf(messages, "vxexport: %s: cannot write: %s\n", name, std::strerror(errno));
      say(messages, o.output,
          exists ? "not written; the older file is left as it was" : "not written");
      return 1;
    }
    if (!syncFolder(dir)) {
      sayError(messages, o.output, "cannot write its folder", errno);
      return 1;
    }
    return status;
  }
  std::FILE* out = toStdout ? stdout : std::fopen(o.output.c_str(), "wb");
  const bool ok = out && copyFile(path, out);
  if (out && !toStdout && std::fclose(out) != 0) return 1;
  if (!ok) {
    std::fprintf(messages, "vxexport: %s: cannot write: %s\n", name, std::strerror(errno));
    return 1;
  }
  return status;
}

}  // namespace

int exportToOutput(const Options& o, std::FILE* messages, bool progress) {
  bool failed = false;
  if (o.output.empty()) {
    if (gdalFormat(o.format)) return gdalExport(o, o.output, messages, progress);
    return runExport(o, stdout, messages, progress, &failed);
  }

  // Through a symbolic link, the file it names is replaced (the link stays).
  std::string target = o.output;
  struct stat st {};
  bool exists = ::lstat(target.c_str(), &st) == 0;
  bool dangling = false;
  if (exists && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(o.output.c_str(), nullptr)) {
      target = real;
      std::free(real);
      exists = ::lstat(target.c_str(), &st) == 0;
    } else {
      dangling = true;
    }
  }
  if (exists && S_ISDIR(st.st_mode)) {
    say(messages, o.output, "is a directory");
    return 1;
  }
  // In every format, before anything is written.
  struct stat resolved {};
  if (::stat(o.output.c_str(), &resolved) == 0 && isInput(o, resolved)) {
    say(messages, o.output, "is also an input file");
    say(messages, o.output, "not written; the older file is left as it was");
    return 1;
  }
  if (gdalFormat(o.format)) return gdalExport(o, dangling ? o.output : target, messages, progress);
  if (dangling || (exists && !S_ISREG(st.st_mode))) return inPlace(o, messages, progress);
  const std::string temp = target + ".XXXXXX";
  if (temp.size() >= sizeof g_temp) {
    sayError(messages, o.output, "cannot create", ENAMETOOLONG);
    return 1;
  }
  std::memcpy(g_temp, temp.c_str(), temp.size() + 1);
  auto forget = [] { g_temp[0] = 0; };
  void (*const oldInt)(int) = std::signal(SIGINT, removeTemp);
  void (*const oldTerm)(int) = std::signal(SIGTERM, removeTemp);
  void (*const oldHup)(int) = std::signal(SIGHUP, removeTemp);
  auto restore = [&] {
    std::signal(SIGINT, oldInt);
    std::signal(SIGTERM, oldTerm);
    std::signal(SIGHUP, oldHup);
  };
  const int fd = ::mkstemp(g_temp);
  std::FILE* out = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!out) {
    sayError(messages, o.output, "cannot create", errno);
    if (fd >= 0) {
      ::close(fd);
      ::unlink(g_temp);
    }
    forget();
    restore();
    return 1;
  }
  // A new file gets the usual mode; one written over keeps its own.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, exists ? st.st_mode & 07777 : 0666 & ~mask);

  int status = runExport(o, out, messages, progress, &failed);
  if (!failed && (std::fflush(out) != 0 || !syncFile(fd))) {
    sayError(messages, o.output, "cannot write", errno);
    failed = true;
  }
  if (std::fclose(out) != 0 && !failed) {
    sayError(messages, o.output, "cannot write", errno);
    failed = true;
  }
  if (!failed && std::rename(g_temp, target.c_str()) != 0) {
    sayError(messages, o.output, "cannot write", errno);
    failed = true;
  }
  if (failed) {
    ::unlink(g_temp);
    say(messages, o.output,
        exists ? "not written; the older file is left as it was" : "not written");
    if (status == 0) status = 1;
  } else if (!syncFolder(folderOf(target))) {
    sayError(messages, o.output, "cannot write its folder", errno);
    status = 1;
  }
  forget();
  restore();
  return status;
}
