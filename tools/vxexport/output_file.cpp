#include "output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "export_run.h"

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

}  // namespace

int exportToOutput(const Options& o, std::FILE* messages, bool progress) {
  bool failed = false;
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
