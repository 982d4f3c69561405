// vxexport: survey data files of the field logger to CSV, GeoJSON and SVG
// profile plots, with GPS positions for every reading.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "export_run.h"
#include "options.h"

namespace {

// A private directory for a file written through GDAL (which wants a path,
// and may make files of its own beside it), in dir; removed with all in it.
struct Scratch {
  std::string dir;
  explicit Scratch(const std::string& in) {
    std::string t = in + "/.vxexport.XXXXXX";
    if (::mkdtemp(t.data())) dir = t;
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
  }
};

bool copyFile(const std::string& from, std::FILE* to) {
  std::FILE* f = std::fopen(from.c_str(), "rb");
  if (!f) return false;
  char buf[1 << 16];
  size_t n;
  bool ok = true;
  while (ok && (n = std::fread(buf, 1, sizeof buf, f)) > 0) ok = std::fwrite(buf, 1, n, to) == n;
  ok = ok && !std::ferror(f);
  std::fclose(f);
  return std::fflush(to) == 0 && ok;
}

// GeoPackage and GeoTIFF: written whole in a scratch directory, then
// renamed into place (beside it, so on the same file system) or copied to
// standard output or to what is not a regular file.
int runGdalExport(const Options& o, bool progress) {
  const bool toStdout = o.output.empty();
  if (toStdout && ::isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "vxexport: will not write a binary file to a terminal (use -o FILE)\n");
    return 2;
  }
  struct stat st {};
  const bool regular = !toStdout && (::lstat(o.output.c_str(), &st) != 0 || S_ISREG(st.st_mode));
  std::string dir = "/tmp";
  if (const char* t = std::getenv("TMPDIR"); t && *t) dir = t;
  if (regular) {
    const size_t slash = o.output.rfind('/');
    dir = slash == std::string::npos ? "." : slash == 0 ? "/" : o.output.substr(0, slash);
  }
  Scratch scratch(dir);
  const char* name = toStdout ? "standard output" : o.output.c_str();
  if (scratch.dir.empty()) {
    std::fprintf(stderr, "vxexport: %s: cannot create a file beside it: %s\n", name,
                 std::strerror(errno));
    return 1;
  }
  const std::string path =
      scratch.dir + (o.format == Format::Gpkg ? "/export.gpkg" : "/export.tif");
  bool failed = false;
  const int status = runExport(o, stdout, stderr, progress, &failed, path);
  if (failed) return status ? status : 1;
  if (status == 1 && ::access(path.c_str(), F_OK) != 0) return 1;  // nothing was read
  if (regular) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(path.c_str(), ::lstat(o.output.c_str(), &st) == 0 ? st.st_mode & 07777 : 0666 & ~mask);
    if (std::rename(path.c_str(), o.output.c_str()) != 0) {
      std::fprintf(stderr, "vxexport: %s: cannot write: %s\n", name, std::strerror(errno));
      return 1;
    }
    return status;
  }
  std::FILE* out = toStdout ? stdout : std::fopen(o.output.c_str(), "wb");
  const bool ok = out && copyFile(path, out);
  if (out && !toStdout && std::fclose(out) != 0) return 1;
  if (!ok) {
    std::fprintf(stderr, "vxexport: %s: cannot write: %s\n", name, std::strerror(errno));
    return 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string error;
  switch (parseOptions(argc, argv, o, &error)) {
    case Parsed::Help:
      std::fputs(usageText(), stdout);
      return 0;
    case Parsed::Bad:
      std::fprintf(stderr, "vxexport: %s\nTry 'vxexport --help' for more information.\n",
                   error.c_str());
      return 2;
    case Parsed::Run:
      break;
  }
  const bool progress = ::isatty(STDERR_FILENO) == 1;
  if (gdalFormat(o.format)) return runGdalExport(o, progress);
  bool outputFailed = false;
  if (o.output.empty()) return runExport(o, stdout, stderr, progress, &outputFailed);

  // A regular file (or a new one) appears whole or not at all: written
  // beside its place, then renamed over it. Anything else (a device, a
  // pipe, a symbolic link) is written where it is.
  struct stat st {};
  if (::lstat(o.output.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    std::FILE* out = std::fopen(o.output.c_str(), "wb");
    if (!out) {
      std::fprintf(stderr, "vxexport: %s: cannot open: %s\n", o.output.c_str(),
                   std::strerror(errno));
      return 1;
    }
    const int status = runExport(o, out, stderr, progress, &outputFailed);
    if (std::fclose(out) != 0 && !outputFailed) {
      std::fprintf(stderr, "vxexport: %s: cannot write: %s\n", o.output.c_str(),
                   std::strerror(errno));
      return 1;
    }
    return status;
  }
  std::string temp = o.output + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  std::FILE* out = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!out) {
    std::fprintf(stderr, "vxexport: %s: cannot create: %s\n", o.output.c_str(),
                 std::strerror(errno));
    if (fd >= 0) {
      ::close(fd);
      std::remove(temp.c_str());
    }
    return 1;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // A new file gets the usual mode; one written over keeps its own.
  ::fchmod(fd, ::lstat(o.output.c_str(), &st) == 0 ? st.st_mode & 07777 : 0666 & ~mask);
  const int status = runExport(o, out, stderr, progress, &outputFailed);
  const bool closed = std::fclose(out) == 0;
  if (outputFailed) {
    std::remove(temp.c_str());
    return status ? status : 1;
  }
  if (!closed || std::rename(temp.c_str(), o.output.c_str()) != 0) {
    std::fprintf(stderr, "vxexport: %s: cannot write: %s\n", o.output.c_str(),
                 std::strerror(errno));
    std::remove(temp.c_str());
    return 1;
  }
  return status;
}
