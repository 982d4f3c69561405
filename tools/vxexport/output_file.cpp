#include "output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "export_run.h"
#include "gis.h"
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
    if (::stat(name.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
      return true;
  }
  return false;
}

int inPlace(const Options& o, std::FILE* messages, bool progress) {
  std::FILE* out = std::fopen(o.output.c_str(), "wb");
  if (!out) {
    sayError(messages, o.output, "cannot open", errno);
    return 1;
  }
  bool failed = false;
  int status = runExport(o, out, messages, progress, &failed);
  if (std::fclose(out) != 0) {
    sayError(messages, o.output, "cannot write", errno);
    status = 1;
  }
  return status;
}

// The scratch directory being written, removed when the run is interrupted
// with the files GDAL makes in it, whatever their names (only calls safe in
// a signal handler: the directory is read with the system call itself).
char g_scratch[4096];

void removeScratch(int sig) {
  const int dir = ::open(g_scratch, O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    alignas(8) char buf[4096];
    long n;
    while ((n = ::syscall(SYS_getdents64, dir, buf, sizeof buf)) > 0)
      for (long at = 0; at < n;) {
        // struct linux_dirent64: inode, offset, record length, type, name.
        unsigned short length;
        std::memcpy(&length, buf + at + 16, sizeof length);
        const char* name = buf + at + 19;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) ::unlinkat(dir, name, 0);
        at += length;
      }
    ::close(dir);
    ::rmdir(g_scratch);
  }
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
    // Depth first: some drivers write a folder of files (a file geodatabase).
    ::nftw(
        dir.c_str(), [](const char* p, const struct stat*, int, FTW*) { return std::remove(p); },
        16, FTW_DEPTH | FTW_PHYS);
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

// The files of the scratch directory, by name.
std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        names.push_back(e->d_name);
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// For a GDAL vector driver asked for by name: the extension of its files
// (the output's own, one of the driver's, or the driver's own added to an
// output without one) and the output less it, the start of every file's
// name. 0, or the exit status of a request refused.
int vectorTarget(const Options& o, std::FILE* messages, std::string* extension, std::string* base) {
  VectorDriver driver;
  std::string why;
  if (!findVectorDriver(o.driver, &driver, &why)) {
    std::fprintf(messages, "vxexport: %s\n", why.c_str());
    return 2;
  }
  if (driver.degreesOnly && o.crs.kind == CrsChoice::Kind::Local) {
    std::fprintf(messages,
                 "vxexport: %s holds WGS 84 longitude and latitude only, not local "
                 "coordinates (use --crs wgs84, utm or EPSG:N)\n",
                 driver.name.c_str());
    return 2;
  }
  *extension = driver.extensions.empty() ? "" : driver.extensions[0];
  *base = o.output;
  if (o.output.empty()) return 0;
  const std::string file = o.output.substr(o.output.rfind('/') + 1);
  for (const std::string& e : driver.extensions)
    if (file.size() > e.size() + 1 && file[file.size() - e.size() - 1] == '.' &&
        strcasecmp(file.c_str() + file.size() - e.size(), e.c_str()) == 0) {
      *extension = file.substr(file.size() - e.size());
      *base = o.output.substr(0, o.output.size() - e.size() - 1);
      return 0;
    }
  if (file.find('.') == std::string::npos && !extension->empty()) return 0;
  std::string list;
  for (size_t i = 0; i < driver.extensions.size(); ++i)
    list += (i == 0                              ? "."
             : i + 1 == driver.extensions.size() ? " or ."
                                                 : ", .") +
            driver.extensions[i];
  std::fprintf(messages, "vxexport: %s: %s files end in %s\n", o.output.c_str(),
               driver.name.c_str(), list.c_str());
  return 2;
}

// The files a vector driver wrote in the scratch directory ("export.shp",
// "export.dbf", "export_lines.shp", ...) renamed into place with the
// output's name in place of "export", or the one file copied where it
// cannot be renamed to; false, having said why, when they cannot be.
bool placeVectorFiles(const Options& o, const std::string& scratch, const std::string& base,
                      bool toStdout, bool regular, std::FILE* messages) {
  const std::vector<std::string> names = filesIn(scratch);
  const char* output = toStdout ? "standard output" : o.output.c_str();
  if (!regular) {
    if (names.size() != 1) {
      std::string list;
      for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
      std::fprintf(messages, "vxexport: %s: %s writes %zu files (%s), not one: use -o FILE\n",
                   output, o.driver.c_str(), names.size(), list.c_str());
      return false;
    }
    std::FILE* out = toStdout ? stdout : std::fopen(o.output.c_str(), "wb");
    const bool ok = out && copyFile(scratch + "/" + names[0], out);
    if (out && !toStdout && std::fclose(out) != 0) return false;
    if (!ok)
      std::fprintf(messages, "vxexport: %s: cannot write: %s\n", output, std::strerror(errno));
    return ok;
  }
  // Every file is checked before the first is replaced.
  std::vector<std::string> targets;
  for (const std::string& n : names) {
    targets.push_back(base + n.substr(std::strlen("export")));
    struct stat st {};
    if (::lstat(targets.back().c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      say(messages, targets.back(), "is a directory; nothing written");
      return false;
    }
    if (::stat(targets.back().c_str(), &st) == 0 && isInput(o, st)) {
      say(messages, targets.back(), "is also an input file; nothing written");
      return false;
    }
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string from = scratch + "/" + names[i];
    struct stat st {};
    const bool folder = ::lstat(from.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    const mode_t mode = ::lstat(targets[i].c_str(), &st) == 0 ? st.st_mode & 07777
                        : folder                              ? 0777 & ~mask
                                                              : 0666 & ~mask;
    ::chmod(from.c_str(), mode);
    if (std::rename(from.c_str(), targets[i].c_str()) != 0) {
      std::fprintf(messages, "vxexport: %s: cannot write: %s\n", targets[i].c_str(),
                   std::strerror(errno));
      return false;
    }
  }
  return true;
}

// GeoPackage, GeoTIFF and GDAL's other vector formats: written whole in a
// scratch directory, then renamed into place (beside it, so on the same
// file system) or copied to standard output or to what is not a regular
// file.
int gdalExport(const Options& o, std::FILE* messages, bool progress) {
  const bool toStdout = o.output.empty();
  if (toStdout && ::isatty(STDOUT_FILENO)) {
    std::fprintf(messages, "vxexport: will not write a binary file to a terminal (use -o FILE)\n");
    return 2;
  }
  struct stat st {};
  const bool exists = !toStdout && ::lstat(o.output.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    say(messages, o.output, "is a directory");
    return 1;
  }
  const bool regular = !toStdout && (!exists || S_ISREG(st.st_mode));
  std::string extension = o.format == Format::Gpkg ? "gpkg" : "tif", base;
  if (o.format == Format::Vector)
    if (const int refused = vectorTarget(o, messages, &extension, &base)) return refused;
  std::string dir = "/tmp";
  if (const char* t = std::getenv("TMPDIR"); t && *t) dir = t;
  if (regular) {
    const size_t slash = o.output.rfind('/');
    dir = slash == std::string::npos ? "." : slash == 0 ? "/" : o.output.substr(0, slash);
  }
  Scratch scratch(dir);
  const char* name = toStdout ? "standard output" : o.output.c_str();
  if (scratch.dir.empty()) {
    std::fprintf(messages, "vxexport: %s: cannot create a file beside it: %s\n", name,
                 std::strerror(errno));
    return 1;
  }
  const std::string path = scratch.dir + "/export." + extension;
  bool failed = false;
  const int status = runExport(o, stdout, messages, progress, &failed, path);
  if (failed) {
    if (!toStdout)
      say(messages, o.output,
          exists ? "not written; the older file is left as it was" : "not written");
    return status ? status : 1;
  }
  if (o.format == Format::Vector)
    return placeVectorFiles(o, scratch.dir, base, toStdout, regular, messages) ? status : 1;
  if (regular) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(path.c_str(), ::lstat(o.output.c_str(), &st) == 0 ? st.st_mode & 07777 : 0666 & ~mask);
    if (std::rename(path.c_str(), o.output.c_str()) != 0) {
      std::fprintf(messages, "vxexport: %s: cannot write: %s\n", name, std::strerror(errno));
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
  if (gdalFormat(o.format)) return gdalExport(o, messages, progress);
  if (o.output.empty()) return runExport(o, stdout, messages, progress, &failed);

  struct stat st {};
  const bool exists = ::lstat(o.output.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    say(messages, o.output, "is a directory");
    return 1;
  }
  // Through a symbolic link too.
  struct stat target {};
  if (::stat(o.output.c_str(), &target) == 0 && isInput(o, target)) {
    say(messages, o.output, "is also an input file");
    say(messages, o.output, "not written; the older file is left as it was");
    return 1;
  }
  if (exists && !S_ISREG(st.st_mode)) return inPlace(o, messages, progress);
  const std::string temp = o.output + ".XXXXXX";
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
  if (std::fclose(out) != 0 && !failed) {
    sayError(messages, o.output, "cannot write", errno);
    failed = true;
  }
  if (!failed && std::rename(g_temp, o.output.c_str()) != 0) {
    sayError(messages, o.output, "cannot write", errno);
    failed = true;
  }
  if (failed) {
    ::unlink(g_temp);
    say(messages, o.output,
        exists ? "not written; the older file is left as it was" : "not written");
    status = 1;
  }
  forget();
  restore();
  return status;
}
