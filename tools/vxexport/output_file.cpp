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
  // With the default action back, raising the signal again ends the process by that signal, so the
  // caller still sees an interrupted run.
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
// with the files GDAL makes in it, whatever their names (only calls safe in
// a signal handler: the directory is read with the system call itself).
char g_scratch[4096];
// Copies of vector files made beside their places in other folders
// (placeVectorFiles), removed with it.
constexpr size_t kMaxStaged = 32;
char g_staged[kMaxStaged][4096];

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
  for (const char* staged : g_staged)
    if (staged[0]) ::unlink(staged);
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

// A finished file copied to standard output (to empty) or to a file that
// cannot be renamed over (a device, a pipe, a new file through a link to
// nothing yet), then synced where it is a file; false, having said why.
bool copyOut(const std::string& from, const std::string& to, std::FILE* messages) {
  const bool toStdout = to.empty();
  std::FILE* out = toStdout ? stdout : std::fopen(to.c_str(), "wb");
  bool ok =
      out && copyFile(from, out) && std::fflush(out) == 0 && (toStdout || syncFile(::fileno(out)));
  int error = errno;
  if (out && !toStdout && std::fclose(out) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok)
    sayError(messages, toStdout ? "standard output" : to, "cannot write", error ? error : EIO);
  return ok;
}

// Where a file of the output goes: the file named or, through a symbolic
// link, the file it names (the link stays). A link to nothing yet is
// written through: there is no older file to keep.
struct Place {
  std::string name;  // as named
  std::string path;  // the file replaced
  bool exists = false;
  bool dangling = false;
  struct stat st {};  // of path (of the link, when dangling)
};

Place placeOf(const std::string& name) {
  Place p;
  p.name = p.path = name;
  p.exists = ::lstat(name.c_str(), &p.st) == 0;
  if (p.exists && S_ISLNK(p.st.st_mode)) {
    if (char* real = ::realpath(name.c_str(), nullptr)) {
      p.path = real;
      std::free(real);
      p.exists = ::lstat(p.path.c_str(), &p.st) == 0;
    } else {
      p.dangling = true;
    }
  }
  return p;
}

// A directory, or one of the inputs (named or through a symbolic link): in
// every format, refused before anything is written.
bool refused(const Options& o, const Place& p, std::FILE* messages) {
  if (p.exists && S_ISDIR(p.st.st_mode)) {
    say(messages, p.name, "is a directory");
    return true;
  }
  struct stat st {};
  if (::stat(p.name.c_str(), &st) == 0 && isInput(o, st)) {
    say(messages, p.name, "is also an input file");
    say(messages, p.name, "not written; the older file is left as it was");
    return true;
  }
  return false;
}

bool sameFolder(const std::string& a, const std::string& b) {
  struct stat x {};
  struct stat y {};
  return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
         x.st_ino == y.st_ino;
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

// A file written, or a folder of them (a driver that writes a folder), on
// the disk; false with errno set.
bool syncAll(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) return syncPath(path);
  return ::nftw(
             path.c_str(),
             [](const char* p, const struct stat* s, int, FTW*) {
               return (S_ISDIR(s->st_mode) ? syncFolder(p) : syncPath(p)) ? 0 : -1;
             },
             16, FTW_PHYS) == 0;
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

void clearStaged() {
  for (char* s : g_staged)
    if (s[0]) {
      ::unlink(s);
      s[0] = 0;
    }
}

// A vector file moved (or copied, from another file system) beside its
// place in a folder other than the scratch directory's (through a symbolic
// link to another folder), with its mode, synced, so that it is renamed
// over the older file at once. Its name in staged (of g_staged), removed
// with the scratch directory when the run is interrupted.
bool stage(const std::string& from, const std::string& to, mode_t mode, char* staged) {
  std::string t = to + ".XXXXXX";
  if (t.size() >= sizeof g_staged[0]) {
    errno = ENAMETOOLONG;
    return false;
  }
  const int fd = ::mkstemp(t.data());
  if (fd < 0) return false;
  std::memcpy(staged, t.c_str(), t.size() + 1);
  bool ok = std::rename(from.c_str(), staged) == 0;
  if (!ok && errno == EXDEV) {  // another file system: copied
    std::FILE* out = ::fdopen(::dup(fd), "wb");
    ok = out && copyFile(from, out);
    if (out && std::fclose(out) != 0) ok = false;
  }
  const int error = errno;
  ::close(fd);
  errno = error;
  return ok && ::chmod(staged, mode) == 0 && syncPath(staged);
}

// The files a vector driver wrote in the scratch directory ("export.shp",
// "export.dbf", "export_lines.shp", ...) put in place with the output's name
// in place of "export": each synced, then renamed over its place (through a
// symbolic link, the file it names), then their folders synced; the one file
// copied where it cannot be renamed to. False, having said why, when they
// cannot be. Nothing is replaced unless every file can be.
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
    return copyOut(scratch + "/" + names[0], toStdout ? std::string() : o.output, messages);
  }
  // Every file is checked before the first is replaced.
  std::vector<Place> places;
  for (const std::string& n : names) {
    places.push_back(placeOf(base + n.substr(std::strlen("export"))));
    const Place& p = places.back();
    if (p.exists && S_ISDIR(p.st.st_mode)) {
      say(messages, p.name, "is a directory; nothing written");
      return false;
    }
    struct stat st {};
    if (::stat(p.name.c_str(), &st) == 0 && isInput(o, st)) {
      say(messages, p.name, "is also an input file; nothing written");
      return false;
    }
  }
  if (places.size() > kMaxStaged) {  // no driver writes so many
    std::fprintf(messages, "vxexport: %s: %s writes %zu files\n", output, o.driver.c_str(),
                 places.size());
    return false;
  }
  // Each on the disk beside its place before the first is renamed over it.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  std::vector<std::string> from;
  auto fail = [&](const std::string& file) {
    std::fprintf(messages, "vxexport: %s: cannot write: %s\n", file.c_str(), std::strerror(errno));
    clearStaged();
    return false;
  };
  for (size_t i = 0; i < names.size(); ++i) {
    const Place& p = places[i];
    from.push_back(scratch + "/" + names[i]);
    struct stat st {};
    const bool folder = ::lstat(from[i].c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    const mode_t mode = p.exists && !p.dangling ? p.st.st_mode & 07777
                        : folder                ? 0777 & ~mask
                                                : 0666 & ~mask;
    if (p.dangling) {  // written through the link, after the others
      if (folder) {
        errno = EISDIR;
        return fail(p.name);
      }
      continue;
    }
    if (!sameFolder(folderOf(p.path), scratch + "/..")) {
      if (!stage(from[i], p.path, mode, g_staged[i])) return fail(p.name);
      from[i] = g_staged[i];
    } else if (::chmod(from[i].c_str(), mode) != 0 || !syncAll(from[i])) {
      return fail(p.name);
    }
  }
  std::vector<std::string> folders;
  for (size_t i = 0; i < places.size(); ++i) {
    const Place& p = places[i];
    if (p.dangling) {
      if (!copyOut(from[i], p.name, messages)) {
        clearStaged();
        return false;
      }
      continue;
    }
    if (std::rename(from[i].c_str(), p.path.c_str()) != 0) return fail(p.name);
    g_staged[i][0] = 0;
    const std::string folder = folderOf(p.path);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  }
  for (const std::string& folder : folders)
    if (!syncFolder(folder)) {
      sayError(messages, folder, "cannot write the folder", errno);
      return false;
    }
  return true;
}

// GeoPackage, GeoTIFF and GDAL's other vector formats: written whole in a
// scratch directory, then renamed into place (beside it, so on the same
// file system; through a symbolic link, over the file it names) or copied
// to standard output or to what is not a regular file.
int gdalExport(const Options& o, std::FILE* messages, bool progress) {
  const bool toStdout = o.output.empty();
  if (toStdout && ::isatty(STDOUT_FILENO)) {
    std::fprintf(messages, "vxexport: will not write a binary file to a terminal (use -o FILE)\n");
    return 2;
  }
  std::string extension = o.format == Format::Gpkg ? "gpkg" : "tif", base;
  if (o.format == Format::Vector)
    if (const int usage = vectorTarget(o, messages, &extension, &base)) return usage;
  // The output, checked as every format's is; a vector driver writes its
  // first file under the output's name with the extension (where it is no
  // device or pipe), checked the same way.
  Place place;
  if (!toStdout) {
    place = placeOf(o.output);
    if (refused(o, place, messages)) return 1;
    const bool stream = place.exists && !place.dangling && !S_ISREG(place.st.st_mode);
    if (o.format == Format::Vector && !stream && base + "." + extension != o.output) {
      place = placeOf(base + "." + extension);
      if (refused(o, place, messages)) return 1;
    }
  }
  const bool exists = !toStdout && place.exists && !place.dangling;
  const bool regularTarget =
      !toStdout && !place.dangling && (!place.exists || S_ISREG(place.st.st_mode));
  // A vector driver's files through a link to nothing yet: written through
  // it, the others beside it.
  const bool vectorThrough = o.format == Format::Vector && place.dangling;
  std::string dir = "/tmp";
  if (const char* t = std::getenv("TMPDIR"); t && *t) dir = t;
  if (regularTarget) dir = folderOf(place.path);
  if (vectorThrough) dir = folderOf(place.name);
  Scratch scratch(dir);
  const char* name = toStdout ? "standard output" : o.output.c_str();
  if (scratch.dir.empty()) {
    std::fprintf(messages, "vxexport: %s: cannot create a file beside it: %s\n", name,
                 std::strerror(errno));
    return 1;
  }
  const std::string path = scratch.dir + "/export." + extension;
  bool failed = false;
  const int status = runExport(o, stdout, messages, progress, &failed, {path});
  const char* notWritten = exists ? "not written; the older file is left as it was" : "not written";
  if (failed) {
    if (!toStdout) say(messages, o.output, notWritten);
    return status ? status : 1;
  }
  if (o.format == Format::Vector)
    return placeVectorFiles(o, scratch.dir, base, toStdout, regularTarget || vectorThrough,
                            messages)
               ? status
               : 1;
  if (regularTarget) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    ::chmod(path.c_str(),
            ::lstat(place.path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0666 & ~mask);
    if (!syncPath(path) || std::rename(path.c_str(), place.path.c_str()) != 0) {
      std::fprintf(messages, "vxexport: %s: cannot write: %s\n", name, std::strerror(errno));
      say(messages, o.output, notWritten);
      return 1;
    }
    if (!syncFolder(dir)) {
      sayError(messages, o.output, "cannot write its folder", errno);
      return 1;
    }
    return status;
  }
  return copyOut(path, toStdout ? std::string() : o.output, messages) ? status : 1;
}

}  // namespace

int exportToOutput(const Options& o, std::FILE* messages, bool progress) {
  bool failed = false;
  if (gdalFormat(o.format)) return gdalExport(o, messages, progress);
  if (o.output.empty()) return runExport(o, stdout, messages, progress, &failed);

  // Through a symbolic link, the file it names is replaced (the link stays).
  const Place place = placeOf(o.output);
  if (refused(o, place, messages)) return 1;
  const std::string& target = place.path;
  const bool exists = place.exists;
  const struct stat& st = place.st;
  if (place.dangling || (exists && !S_ISREG(st.st_mode))) return inPlace(o, messages, progress);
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
