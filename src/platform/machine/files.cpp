#include "platform/machine/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <vector>

#include "platform/machine/machine.h"

namespace pc {

struct FILE {
  ::FILE* f = nullptr;
  std::string name;  // the DOS name it was opened by
  bool text = false;
  bool failed = false;  // a write was refused (disk full)
  bool append = false;  // every write goes to the end, wherever the position is
  // The position, kept as it moves so that ftell needs no system call (the
  // C library asks the kernel at every ftell); -1 when not known.
  long pos = -1;
  // Bytes written and not yet put out to the operating system: they go out
  // in one write at a flush, a seek, a read or the close, as the C
  // library's buffer would put them out, and it is there that the disk may
  // refuse them.
  std::string pending;
  // A replacement (freplace): the new file being written, and the file it
  // takes the place of at the close.
  std::string tempPath, targetPath;
};

namespace {
std::string g_workdir = ".";
long long g_budget = -1;
bool g_writesFail = false;
bool g_renamesFail = false;
std::function<void(const SyncSeen&)> g_syncObserver;
FileTap* g_fileTap = nullptr;
std::set<FILE*> g_open;
// Pending bytes beyond this go out at once (a long text file written line by line).
constexpr size_t kPendingMax = 64 * 1024;

std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// DOS names: blanks at the end of the base name or the extension mean nothing.
std::string normalise(const char* name) {
  std::string s(name);
  auto rtrim = [](std::string t) {
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  };
  auto dot = s.rfind('.');
  if (dot == std::string::npos) return rtrim(s);
  return rtrim(s.substr(0, dot)) + "." + rtrim(s.substr(dot + 1));
}

bool plainName(const std::string& s) {
  return !s.empty() && s.find('/') == std::string::npos && s.find('\\') == std::string::npos &&
         s != "." && s != "..";
}

std::vector<std::string> listDir() {
  std::vector<std::string> names;
  if (DIR* d = opendir(g_workdir.c_str())) {
    while (dirent* e = readdir(d)) names.emplace_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool isRegular(const std::string& hostName, struct stat* st) {
  std::string path = g_workdir + "/" + hostName;
  return ::stat(path.c_str(), st) == 0 && S_ISREG(st->st_mode);
}

// Takes what the disk budget allows of a write; the rest is refused.
size_t allowed(size_t want) {
  if (g_writesFail) return 0;
  if (g_budget < 0) return want;
  size_t can = static_cast<size_t>(std::min<long long>(g_budget, static_cast<long long>(want)));
  g_budget -= static_cast<long long>(can);
  return can;
}

// Free space is asked after every reading recorded: the disk is asked at
// most once a minute while far from full and once a second nearer to it, and
// what the program wrote meanwhile is taken off; close to full it is asked
// every time. (Another program filling the disk meanwhile makes a write fail,
// which ends the run as a full disk does.)
struct FreeSpace {
  int64_t askedMs = -1;
  unsigned long long freeBytes = 0, total = 0, writtenSince = 0;
};
FreeSpace g_free;
constexpr int64_t kFreeSpaceAgeMs = 1000;
constexpr int64_t kFreeSpaceFarAgeMs = 60000;
constexpr unsigned long long kFreeSpaceNearFull = 4ull << 20;
constexpr unsigned long long kFreeSpaceFar = 256ull << 20;

// Puts the pending bytes out to the operating system in one write: what the
// disk budget allows of them reaches the file, the rest is refused (and
// dropped, as a refused write of the C library drops it).
bool putPending(FILE* f) {
  if (f->pending.empty()) return !f->failed;
  const size_t len = f->pending.size();
  const size_t can = allowed(len);
  size_t done = can ? std::fwrite(f->pending.data(), 1, can, f->f) : 0;
  if (std::fflush(f->f) != 0) done = 0;
  f->pending.clear();
  g_free.writtenSince += done;
  if (done < len) {
    f->failed = true;
    f->pos = -1;  // where the bytes that reached the file ended: the library knows
    errno = ENOSPC;
    return false;
  }
  return !f->failed;
}

size_t rawWrite(FILE* f, const char* data, size_t len) {
  f->pending.append(data, len);
  if (f->pos >= 0) f->pos += static_cast<long>(len);
  if (f->pending.size() >= kPendingMax) putPending(f);
  return len;
}

void notifySync(SyncSeen::Kind kind, FILE* f) {
  if (!g_syncObserver) return;
  SyncSeen seen;
  seen.atMs = backend().nowMs();
  seen.kind = kind;
  if (f) {
    seen.name = f->name;
    struct stat st;
    if (::fstat(::fileno(f->f), &st) == 0) seen.size = static_cast<long>(st.st_size);
  }
  g_syncObserver(seen);
}

// The folder that holds path, synced: a new name or a rename reaches the disk.
int syncFolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  const int fd = ::open(dir.empty() ? "/" : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  const int r = ::fsync(fd) == 0 || errno == EINVAL ? 0 : -1;
  ::close(fd);
  notifySync(SyncSeen::Folder, nullptr);
  return r;
}

// Writes with the text-mode line ends; returns the characters of the input written.
size_t writeOut(FILE* f, const char* data, size_t len) {
  if (!f->text) return rawWrite(f, data, len);
  std::string out;
  out.reserve(len + 8);
  for (size_t i = 0; i < len; ++i) {
    if (data[i] == '\n') out += '\r';
    out += data[i];
  }
  size_t done = rawWrite(f, out.data(), out.size());
  return done == out.size() ? len : 0;
}

bool matchPart(const std::string& pat, const std::string& s) {
  size_t i = 0;
  for (; i < pat.size(); ++i) {
    if (pat[i] == '*') return true;
    if (pat[i] == '?') continue;
    if (i >= s.size() || pat[i] != s[i]) return false;
  }
  return i >= s.size();
}

bool dosMatch(const std::string& pattern, const std::string& name) {
  auto split = [](const std::string& s, std::string& base, std::string& ext) {
    auto dot = s.rfind('.');
    base = dot == std::string::npos ? s : s.substr(0, dot);
    ext = dot == std::string::npos ? "" : s.substr(dot + 1);
  };
  std::string pb, pe, nb, ne;
  split(upper(pattern), pb, pe);
  split(upper(name), nb, ne);
  if (pattern.find('.') == std::string::npos) pe = "";
  return matchPart(pb, nb) && matchPart(pe, ne);
}

bool validDosName(const std::string& n) {
  auto dot = n.find('.');
  if (n.find('.', dot == std::string::npos ? n.size() : dot + 1) != std::string::npos) return false;
  std::string base = dot == std::string::npos ? n : n.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : n.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  for (char c : n)
    if (c == ' ' || static_cast<unsigned char>(c) < 33 || static_cast<unsigned char>(c) > 126)
      return false;
  return true;
}

// Another name of the directory that differs from n only in case.
bool caseTwin(const std::vector<std::string>& names, const std::string& n) {
  const std::string u = upper(n);
  for (const std::string& e : names)
    if (e != n && upper(e) == u) return true;
  return false;
}

int fillBlock(ffblk* blk) {
  auto names = listDir();
  for (int i = blk->ff_index; i < static_cast<int>(names.size()); ++i) {
    const std::string& n = names[i];
    struct stat st;
    if (!validDosName(n) || !dosMatch(blk->ff_pattern, n) || !isRegular(n, &st)) continue;
    blk->ff_index = i + 1;
    // A DOS name is upper case; a file with a twin that differs only in
    // case is found by its own name, so that opening or deleting the name
    // found reaches that file and never its twin.
    std::string u = caseTwin(names, n) ? n : upper(n);
    if (g_fileTap) g_fileTap->fileFound(u, static_cast<long>(st.st_size));
    std::snprintf(blk->ff_name, sizeof blk->ff_name, "%s", u.c_str());
    blk->ff_fsize = static_cast<long>(st.st_size);
    blk->ff_attrib = 0x20;
    std::tm tm{};
    std::time_t mt = st.st_mtime;
    localtime_r(&mt, &tm);
    blk->ff_ftime = static_cast<unsigned>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
    blk->ff_fdate = static_cast<unsigned>(std::max(0, tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 |
                                          tm.tm_mday);
    return 0;
  }
  blk->ff_index = static_cast<int>(names.size());
  errno = ENOENT;
  return -1;
}
}  // namespace

void setWorkingDirectory(const std::string& hostPath) {
  g_workdir = hostPath.empty() ? "." : hostPath;
  g_free = FreeSpace{};
}
const std::string& workingDirectory() {
  return g_workdir;
}
void setDiskBudget(long long bytes) {
  g_budget = bytes;
}
void setWritesFail(bool fail) {
  g_writesFail = fail;
}
void setRenamesFail(bool fail) {
  g_renamesFail = fail;
}
void setSyncObserver(std::function<void(const SyncSeen&)> observer) {
  g_syncObserver = std::move(observer);
}

void setFileTap(FileTap* tap) {
  g_fileTap = tap;
}

namespace {
// A name is looked for as given, and only then among all the directory's
// names (a directory of 20,000 files is not read at each reopen of the data
// file). Names that differ from it only in case are taken when there is just
// one; of two or more none is (the name is refused rather than guessed),
// except by a stream that creates its file afresh: that gets a file of the
// name as given, as every new file does.
std::string resolve(const char* dosName, bool creating) {
  if (!dosName) return "";
  std::string n = normalise(dosName);
  if (!plainName(n)) return "";
  struct stat st;
  std::string path = g_workdir + "/" + n;
  if (::lstat(path.c_str(), &st) == 0) return path;
  const std::string wanted = upper(n);
  std::string found;
  for (auto& e : listDir()) {
    if (upper(e) != wanted) continue;
    if (!found.empty()) return creating ? path : "";
    found = e;
  }
  return g_workdir + "/" + (found.empty() ? n : found);
}
}  // namespace

std::string hostPathFor(const char* dosName) {
  return resolve(dosName, false);
}

FILE* fopen(const char* name, const char* mode) {
  std::string path = resolve(name, mode && std::strchr(mode, 'w'));
  if (path.empty() || !mode) return nullptr;
  std::string m;
  bool text = true;
  for (const char* c = mode; *c; ++c) {
    if (*c == 'b')
      text = false;
    else if (*c == 't')
      text = true;
    else
      m += *c;
  }
  m += 'b';
  struct stat st;
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return nullptr;
  const bool writes = m.find_first_of("wa+") != std::string::npos;
  if (!writes && exists && g_fileTap) g_fileTap->fileRead(normalise(name), path);
  ::FILE* f = std::fopen(path.c_str(), m.c_str());
  if (!f) return nullptr;
  if (writes && g_fileTap) g_fileTap->fileWritten(normalise(name));
  auto* s = new FILE;
  s->f = f;
  s->name = normalise(name);
  s->text = text;
  s->append = m.find('a') != std::string::npos;
  s->pos = s->append ? -1 : 0;
  g_open.insert(s);
  return s;
}

FILE* freplace(const char* name, const char* mode) {
  if (!mode ||
      (std::strcmp(mode, "w") != 0 && std::strcmp(mode, "wb") != 0 && std::strcmp(mode, "wt") != 0))
    return nullptr;
  std::string path = resolve(name, true);
  if (path.empty()) return nullptr;
  // A symbolic link keeps pointing where it did: the file it names is replaced.
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char real[PATH_MAX];
    if (!::realpath(path.c_str(), real)) return nullptr;
    path = real;
  }
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return nullptr;
  const auto slash = path.rfind('/');
  std::string temp = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  // The new file gets the old one's permissions, or those a new file gets.
  mode_t perms = exists ? st.st_mode & 07777 : 0;
  if (!exists) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    perms = 0666 & ~mask;
  }
  ::fchmod(fd, perms);
  ::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    ::close(fd);
    ::unlink(temp.c_str());
    return nullptr;
  }
  if (g_fileTap) g_fileTap->fileWritten(normalise(name));
  auto* s = new FILE;
  s->f = f;
  s->name = normalise(name);
  s->text = std::strchr(mode, 'b') == nullptr;
  s->pos = 0;
  s->tempPath = temp;
  s->targetPath = path;
  g_open.insert(s);
  return s;
}

int fclose(FILE* f) {
  if (!f) return -1;
  g_open.erase(f);
  bool ok = putPending(f);
  const bool replacement = !f->tempPath.empty();
  if (replacement && ok) {
    ok = ::fsync(::fileno(f->f)) == 0 || errno == EINVAL;
    notifySync(SyncSeen::Whole, f);
  }
  ok = std::fclose(f->f) == 0 && ok;
  if (replacement) {
    if (ok && !g_renamesFail && ::rename(f->tempPath.c_str(), f->targetPath.c_str()) == 0) {
      syncFolderOf(f->targetPath);
    } else {
      ::unlink(f->tempPath.c_str());
      ok = false;
    }
  }
  delete f;
  return ok ? 0 : -1;
}

void closeAllFiles() {
  auto open = g_open;
  for (FILE* f : open) {
    fcommit(f);
    fclose(f);
  }
}

int fprintf(FILE* f, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  char small[256];
  va_list ap2;
  va_copy(ap2, ap);
  int n = std::vsnprintf(small, sizeof small, fmt, ap);
  va_end(ap);
  std::string big;
  const char* text = small;
  if (n >= static_cast<int>(sizeof small)) {
    big.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, ap2);
    text = big.c_str();
  }
  va_end(ap2);
  if (n < 0) return n;
  return writeOut(f, text, static_cast<size_t>(n)) == static_cast<size_t>(n) ? n : -1;
}

int fscanf(FILE* f, const char* fmt, ...) {
  putPending(f);
  va_list ap;
  va_start(ap, fmt);
  f->pos = -1;
  int r = std::vfscanf(f->f, fmt, ap);  // CR is white space to scanf, so CR LF reads like LF
  va_end(ap);
  return r;
}

int fgetc(FILE* f) {
  putPending(f);
  f->pos = -1;
  int c = std::fgetc(f->f);
  if (f->text && c == '\r') {
    int next = std::fgetc(f->f);
    if (next == '\n') return '\n';
    if (next != EOF) std::ungetc(next, f->f);
  }
  return c;
}

size_t fread(void* buf, size_t size, size_t n, FILE* f) {
  putPending(f);
  if (!f->text) {
    const size_t got = std::fread(buf, size, n, f->f);
    f->pos = f->pos >= 0 && got == n ? f->pos + static_cast<long>(size * n) : -1;
    return got;
  }
  auto* out = static_cast<unsigned char*>(buf);
  size_t total = size * n, got = 0;
  for (; got < total; ++got) {
    int c = fgetc(f);
    if (c == EOF) break;
    out[got] = static_cast<unsigned char>(c);
  }
  return size ? got / size : 0;
}

size_t fwrite(const void* buf, size_t size, size_t n, FILE* f) {
  if (!size || !n) return 0;
  size_t done = writeOut(f, static_cast<const char*>(buf), size * n);
  return done / size;
}

int fputs(const char* s, FILE* f) {
  size_t len = std::strlen(s);
  return writeOut(f, s, len) == len ? 0 : EOF;
}

char* fgets(char* buf, int n, FILE* f) {
  putPending(f);
  f->pos = -1;
  if (!std::fgets(buf, n, f->f)) return nullptr;
  if (f->text) {
    size_t len = std::strlen(buf);
    if (len >= 2 && buf[len - 2] == '\r' && buf[len - 1] == '\n') {
      buf[len - 2] = '\n';
      buf[len - 1] = 0;
    }
  }
  return buf;
}

int fseek(FILE* f, long offset, int whence) {
  putPending(f);
  const int r = std::fseek(f->f, offset, whence);
  f->pos = r == 0 && whence == SEEK_SET && !f->append ? offset : -1;
  return r;
}
long ftell(FILE* f) {
  if (f->pos >= 0) return f->pos;
  putPending(f);
  const long here = std::ftell(f->f);
  if (!f->append) f->pos = here;
  return here;
}
int feof(FILE* f) {
  return std::feof(f->f);
}
int ferror(FILE* f) {
  return f->failed || std::ferror(f->f);
}

int fflush(FILE* f) {
  bool ok = putPending(f);
  // Also what the library read ahead goes, as a flush of a C stream drops it.
  if (std::fflush(f->f) != 0) {
    f->failed = true;
    f->pos = -1;
    ok = false;
  }
  return ok ? 0 : -1;
}

int fcommit(FILE* f) {
  if (fflush(f) != 0) return -1;
  const int r = ::fsync(::fileno(f->f)) == 0 || errno == EINVAL ? 0 : -1;
  notifySync(SyncSeen::Whole, f);
  return r;
}

int fdatasync(FILE* f) {
  if (fflush(f) != 0) return -1;
  const int r = ::fdatasync(::fileno(f->f)) == 0 || errno == EINVAL ? 0 : -1;
  notifySync(SyncSeen::Data, f);
  return r;
}

int syncFolder() {
  return syncFolderOf(g_workdir + "/.");
}

int chsize(FILE* f, long size) {
  if (!f || size < 0) return -1;
  putPending(f);      // a refused flush drops what it could not write
  std::fflush(f->f);  // and what the library read ahead of the cut goes
  int r = ::ftruncate(::fileno(f->f), static_cast<off_t>(size));
  std::clearerr(f->f);
  f->pos = std::fseek(f->f, size, SEEK_SET) == 0 && !f->append ? size : -1;
  return r == 0 ? 0 : -1;
}

int unlink(const char* name) {
  std::string path = hostPathFor(name);
  return path.empty() ? -1 : ::unlink(path.c_str());
}

int findfirst(const char* pattern, ffblk* blk, int attrib) {
  (void)attrib;  // normal files only
  std::memset(blk, 0, sizeof *blk);
  std::string p = normalise(pattern);
  std::snprintf(blk->ff_pattern, sizeof blk->ff_pattern, "%s", p.c_str());
  blk->ff_index = 0;
  return fillBlock(blk);
}

int findnext(ffblk* blk) {
  return fillBlock(blk);
}

int getdisk() {
  return 2;
}  // C:

void getdfree(unsigned char, dfree* d) {
  if (g_budget >= 0) {  // a disk of one-byte clusters, so that tests count exactly
    d->df_bsec = 1;
    d->df_sclus = 1;
    d->df_avail = static_cast<unsigned>(std::min<long long>(g_budget, 0x7FFFFFFF));
    d->df_total = d->df_avail + 1;
    return;
  }
  d->df_bsec = 512;
  // 4 KiB clusters, at most 2 GiB reported, so that free bytes fit a 32-bit count.
  d->df_sclus = 8;
  const int64_t now = backend().nowMs();
  const unsigned long long known =
      g_free.freeBytes > g_free.writtenSince ? g_free.freeBytes - g_free.writtenSince : 0;
  const int64_t age = known >= kFreeSpaceFar ? kFreeSpaceFarAgeMs : kFreeSpaceAgeMs;
  if (g_free.askedMs < 0 || now - g_free.askedMs >= age || now < g_free.askedMs ||
      known < kFreeSpaceNearFull) {
    struct statvfs vfs;
    g_free = FreeSpace{};
    g_free.askedMs = now;
    if (::statvfs(g_workdir.c_str(), &vfs) == 0) {
      g_free.freeBytes = static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize;
      g_free.total = static_cast<unsigned long long>(vfs.f_blocks) * vfs.f_frsize;
    }
  }
  const unsigned long long freeBytes =
      g_free.freeBytes > g_free.writtenSince ? g_free.freeBytes - g_free.writtenSince : 0;
  const unsigned long long total = g_free.total;
  constexpr unsigned long long kMaxClusters = 524287;
  d->df_avail = static_cast<unsigned>(std::min(freeBytes / 4096, kMaxClusters));
  d->df_total = static_cast<unsigned>(std::min(total / 4096, kMaxClusters));
}

char* getcwd(char* buf, int n) {
  if (n <= 0) return nullptr;
  std::snprintf(buf, static_cast<size_t>(n), "%s", g_workdir.c_str());
  return buf;
}

}  // namespace pc
