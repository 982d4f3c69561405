/*
 * Stores each file by writing a temporary one and renaming it, working relative to the open
 * directory descriptor dir_. open must succeed first; then each file goes through begin, any
 * number of write calls, and finish or abandon. The object owns both descriptors and the temporary
 * file, and a non-empty temp_ means there is one to remove.
 */
#include "target_dir.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

TargetDir::~TargetDir() {
  // Must come before the close, because the temporary file is removed through dir_.
  abandon();
  if (dir_ >= 0) ::close(dir_);
}

namespace {

// mkdir -p: each missing directory of the path is made.
bool makeDirs(const std::string& path, std::string* error) {
  // Starting at 1 skips a leading slash: "/a/b" makes "/a", then "/a/b" when find returns npos.
  for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    const std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      *error = part + ": " + std::strerror(errno);
      return false;
    }
    if (at == std::string::npos) return true;
  }
}

}  // namespace

bool TargetDir::open(const std::string& path, std::string* error) {
  path_ = path;
  dir_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_ < 0 && errno == ENOENT) {
    if (!makeDirs(path, error)) return false;
    dir_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (dir_ < 0) {
    // Saved because the stat below may overwrite errno.
    const int why = errno;
    struct stat st {};
    // ENOTDIR also arises when a parent is a file; stat succeeds only if the path itself exists.
    const bool file = why == ENOTDIR && ::stat(path.c_str(), &st) == 0;
    *error = path + ": " + (file ? std::string("not a directory") : std::strerror(why));
    return false;
  }
  if (::faccessat(dir_, ".", W_OK | X_OK, AT_EACCESS) != 0) {
    *error = path + ": no files can be made here (" + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

TargetDir::Check TargetDir::check(const std::string& name, bool force, std::string* why) const {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    *why = "not a file name";
    return Check::Unsafe;
  }
  struct stat st {};
  // Without following links, even a dangling symbolic link counts as an existing file.
  if (::fstatat(dir_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    // Tested before force, since a rename cannot put a file in a directory's place.
    if (S_ISDIR(st.st_mode)) {
      *why = "a directory of that name is in the way";
      return Check::Exists;
    }
    if (!force) {
      *why = "the file exists (--force replaces it)";
      return Check::Exists;
    }
  }
  return Check::Ok;
}

bool TargetDir::begin(const std::string& name, std::string* error) {
  abandon();
  name_ = name;
  temp_ = "." + name + ".vxupload-" + std::to_string(::getpid());
  // O_EXCL refuses a name already present; being in the same directory keeps the later rename
  // within one file system.
  fd_ = ::openat(dir_, temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    *error = path_ + ": cannot make " + name + " there: " + std::strerror(errno);
    // Keeps abandon from unlinking a file that this call did not make.
    temp_.clear();
    return false;
  }
  writeFailed_ = false;
  return true;
}

bool TargetDir::write(const uint8_t* bytes, size_t n) {
  // Short writes carry on with the remainder. After a failure further calls write nothing, and
  // finish reports the stored error.
  while (n > 0 && !writeFailed_) {
    const ssize_t w = ::write(fd_, bytes, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      writeFailed_ = true;
      writeError_ = std::strerror(w < 0 ? errno : EIO);
      break;
    }
    bytes += w;
    n -= static_cast<size_t>(w);
  }
  return !writeFailed_;
}

// The write error, fsync and size checks all precede the rename, so a failure in them leaves the
// real name alone.
TargetDir::Finish TargetDir::finish(long size, bool force, std::string* error) {
  struct stat st {};
  Finish why = Finish::Failed;
  const std::string where = path_ + "/" + name_ + ": ";
  if (writeFailed_) {
    *error = where + "cannot write: " + writeError_;
  } else if (::fsync(fd_) != 0) {
    *error = where + "cannot write: " + std::strerror(errno);
  } else if (::fstat(fd_, &st) != 0 || st.st_size != size) {
    *error = where + std::to_string(static_cast<long>(st.st_size)) +
             " bytes written, the catalogue says " + std::to_string(size);
  } else {
    ::close(fd_);
    // Stops abandon from closing the descriptor a second time if the rename fails.
    fd_ = -1;
    // The kernel checks and renames in one step, so a file that appeared after check is still not
    // replaced.
    int r = ::renameat2(dir_, temp_.c_str(), dir_, name_.c_str(), force ? 0 : RENAME_NOREPLACE);
    if (r != 0 && !force && errno == EINVAL) {
      // A file system without the no-replace rename: a link refuses to replace too.
      r = ::linkat(dir_, temp_.c_str(), dir_, name_.c_str(), 0);
      // The link gave the file a second name; the temporary one is now surplus.
      if (r == 0) ::unlinkat(dir_, temp_.c_str(), 0);
    }
    if (r == 0) {
      ::fsync(dir_);
      temp_.clear();
      return Finish::Kept;
    }
    if (errno == EEXIST) {
      why = Finish::Exists;
      *error = where + "the file exists (--force replaces it)";
    } else {
      *error = where + std::strerror(errno);
    }
  }
  abandon();
  return why;
}

// Can be called repeatedly or with nothing begun, as both members are reset to their idle values.
void TargetDir::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty() && dir_ >= 0) ::unlinkat(dir_, temp_.c_str(), 0);
  temp_.clear();
}
