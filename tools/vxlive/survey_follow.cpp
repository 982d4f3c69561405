/*
 * Follows the survey's files on one thread and turns what they gain into log entries. start()
 * finds the files and sets the folder watches, then run() begins a generation and waits for
 * inotify or a timeout. Each look goes through advance(): the file's source finds the new bytes,
 * its feed makes placed rows of them, and its LogWriter gathers these and adds them to the log in
 * batches. What cannot be told as an addition leads to restart(), which empties the log and reads
 * every file anew.
 */
#include "survey_follow.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "growing_file.h"
#include "output.h"
#include "xyz_writer.h"

namespace {

std::string baseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "a/b" gives "a", "/b" gives "/" and "b" gives ".". The path is cut as text and not resolved, and
// readWatch() compares the result as text with the folders watched.
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// By the local calendar, so 23:59 and 00:01 are different days though two minutes apart.
bool sameDay(time_t a, time_t b) {
  struct tm ta {
  }, tb{};
  localtime_r(&a, &ta);
  localtime_r(&b, &tb);
  return ta.tm_year == tb.tm_year && ta.tm_yday == tb.tm_yday;
}

// Rows, fixes and notes of one file into the log, held together until the
// file pauses (or many are waiting), then added in one batch.
class LogWriter : public PositionFeed::Sink {
 public:
  LogWriter(SurveyLog& log, int32_t file, std::string name)
      : log_(log), file_(file), name_(std::move(name)) {}

  int32_t row(const Row& r, const Spot& s) override {
    // Stations set by hand make no entry; the -1 comes back to moved(), which skips it.
    if (r.kind == RowKind::Station) return -1;
    // Queued ahead of the row, so that the columns of its model are in the log before its values.
    // Batch::model() drops a model the log already has.
    if (r.model && r.model != model_) {
      model_ = r.model;
      Pending p;
      p.model = r.model;
      pending_.push_back(std::move(p));
    }
    if (r.lineNumber > 0 && r.lineNumber != lineNumber_) {
      lineNumber_ = r.lineNumber;
      line_ = log_.takeLineNumber();
      Pending p;
      p.entry.kind = EntryKind::Line;
      p.entry.line = line_;
      p.entry.file = file_;
      p.entry.code = r.direction;
      p.text = lineName(r);
      pending_.push_back(std::move(p));
    }
    Pending p;
    Entry& e = p.entry;
    e.file = file_;
    // A row without a line number belongs to no line, but line_ is kept, so rows of the same line
    // after it go on under the same number.
    e.line = r.lineNumber > 0 ? line_ : -1;
    e.at = r.hasTime ? r.at : -1;
    put(e, s);
    if (r.kind == RowKind::Reading) {
      e.kind = EntryKind::Reading;
      e.number = log_.takeReadingNumber();
      e.model = r.model ? static_cast<uint8_t>(modelIndex(*r.model)) : 0;
      e.hasStation = r.hasStation;
      e.station = r.station;
      for (int k = 0; k < 6; ++k) {
        e.values[k] = r.values.civh[k];
        // Values in slots 0 and 2 give the mask 1 | 4 = 5.
        if (r.values.ncivh[k]) e.mask = static_cast<uint8_t>(e.mask | 1 << k);
      }
    } else {
      e.kind = EntryKind::Comment;
      e.number = log_.takeCommentNumber();
      // strnlen stops at the array's size, for a comment that fills it without a terminating zero.
      p.text = Output::utf8(std::string_view(r.comment, strnlen(r.comment, sizeof r.comment)));
    }
    // Copied out first, since e refers into p, which is moved from next.
    const int32_t number = e.number;
    pending_.push_back(std::move(p));
    // Bounds what a long first read holds in memory; what is left goes in with the flush at the
    // end of advance().
    if (pending_.size() >= kHeld) flush();
    return number;
  }
  void moved(const Row& r, int32_t number, const Spot& s) override {
    if (number < 0) return;
    Pending p;
    p.entry.kind = EntryKind::Place;
    p.entry.code = r.kind == RowKind::Comment ? 'c' : 'r';
    p.entry.number = number;
    put(p.entry, s);
    pending_.push_back(std::move(p));
  }
  void fix(const Fix& f, const Spot& s) override {
    if (!s.has) return;
    Pending p;
    p.entry.kind = EntryKind::Fix;
    p.entry.file = file_;
    p.entry.at = f.at;
    // The mask has eight bits, so a quality outside 0 to 255 is clamped, not wrapped.
    p.entry.mask = static_cast<uint8_t>(std::clamp(f.where.quality, 0, 255));
    put(p.entry, s);
    pending_.push_back(std::move(p));
  }
  void note(const std::string& what) override {
    Pending p;
    p.entry.kind = EntryKind::Note;
    p.text = name_ + ": " + what;
    pending_.push_back(std::move(p));
  }
  void here(const Spot& s) {
    Pending p;
    p.entry.kind = EntryKind::Here;
    put(p.entry, s);
    pending_.push_back(std::move(p));
  }
  void begin() {
    Pending p;
    p.entry.kind = EntryKind::File;
    p.entry.file = file_;
    p.text = Output::utf8(name_);
    pending_.push_back(std::move(p));
    flush();
  }
  void flush() {
    if (pending_.empty()) return;
    // Holds the log's mutex until the function ends: nothing in the loop may call the log's own
    // locking methods, such as size() or read(), or the thread would wait for itself.
    SurveyLog::Batch batch(log_);
    for (Pending& p : pending_) {
      if (p.model) {
        batch.model(*p.model);
        continue;
      }
      // Comments and lines get a text even when it is empty, so that their index is valid; other
      // entries without one keep -1.
      if (!p.text.empty() || p.entry.kind == EntryKind::Comment || p.entry.kind == EntryKind::Line)
        p.entry.text = batch.text(std::move(p.text));
      batch.add(p.entry);
    }
    pending_.clear();
  }

 private:
  static constexpr size_t kHeld = 4096;
  struct Pending {
    Entry entry;
    std::string text;
    const MeterModel* model = nullptr;  // the columns of this model join first
  };
  // Without a position the placing is None whatever the spot says, and x and y then mean nothing.
  static void put(Entry& e, const Spot& s) {
    e.placing = s.has ? s.placing : Placing::None;
    e.x = s.x;
    e.y = s.y;
  }

  SurveyLog& log_;
  int32_t file_;
  std::string name_;
  const MeterModel* model_ = nullptr;
  int lineNumber_ = -1;
  int32_t line_ = -1;
  std::vector<Pending> pending_;
};

}  // namespace

// A file followed: its descriptor, and in each generation what has been
// read of it.
struct SurveyFollower::Followed {
  std::string path, name;
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
  std::unique_ptr<GrowingFile> source;
  // Declared before feed, which keeps a reference to it: members are destroyed last to first, so
  // the feed goes before its sink.
  std::unique_ptr<LogWriter> writer;
  std::unique_ptr<PositionFeed> feed;
  std::string held;  // the GPS group held back last shown as the newest position
  std::string zoneNote;
  ~Followed() {
    if (fd >= 0) ::close(fd);
  }
};

SurveyFollower::SurveyFollower(const LiveOptions& options, SurveyLog& log)
    : options_(options), log_(log) {
  rules_.maxGap = options.maxGap;
  rules_.fixQualities = options.fixQualities;
}

SurveyFollower::~SurveyFollower() {
  if (inotify_ >= 0) ::close(inotify_);
}

// The extension is compared without regard to case, with those of all models.
bool SurveyFollower::dataFileName(const std::string& name) const {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || name[0] == '+') return false;
  const std::string ext = name.substr(dot + 1);
  for (int m = 0; m < kModelCount; ++m)
    if (strcasecmp(ext.c_str(), allModels()[m].dataExtension) == 0) return true;
  return false;
}

int SurveyFollower::watchFolder(const std::string& dir) {
  for (const auto& [wd, d] : folders_)
    if (d == dir) return wd;
  // The folder is watched, not the file, so that a new file put under a followed name is noticed
  // too. On failure errno is left for the caller's message.
  const int wd = ::inotify_add_watch(inotify_, dir.c_str(),
                                     IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO |
                                         IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF);
  if (wd >= 0) folders_.emplace_back(wd, dir);
  return wd;
}

bool SurveyFollower::addFile(const std::string& path, bool given, std::string* error) {
  auto f = std::make_unique<Followed>();
  f->path = path;
  // In a folder survey the bare name is kept, which lookForNewFiles() compares with the names it
  // finds.
  f->name = given ? path : baseName(path);
  f->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (f->fd < 0 || ::fstat(f->fd, &st) != 0) {
    *error = path + ": cannot open: " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = path + ": not a data file (not a regular file)";
    return false;
  }
  // Device and inode tell the open file from another that later takes its name.
  f->device = st.st_dev;
  f->inode = st.st_ino;
  if (watchFolder(folderOf(path)) < 0) {
    *error = folderOf(path) + ": cannot watch for changes: " + std::strerror(errno);
    return false;
  }
  files_.push_back(std::move(f));
  return true;
}

bool SurveyFollower::start(std::string* error) {
  inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ < 0) {
    *error = std::string("cannot watch for changes (inotify): ") + std::strerror(errno);
    return false;
  }
  given_ = !options_.files.empty();
  if (given_) {
    for (const std::string& f : options_.files) {
      // A bare name is looked for in the survey's folder, one with a slash is taken as it stands:
      // with the folder "day1", "a.x" becomes "day1/a.x" and "b/a.x" stays.
      const std::string path =
          f.find('/') == std::string::npos && options_.dir != "." ? options_.dir + "/" + f : f;
      if (!addFile(path, true, error)) return false;
    }
  } else {
    DIR* d = ::opendir(options_.dir.c_str());
    if (!d) {
      *error = options_.dir + ": cannot read the folder: " + std::strerror(errno);
      return false;
    }
    std::vector<std::string> names;
    const time_t now = std::time(nullptr);
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      struct stat st {};
      if (!dataFileName(name) || ::fstatat(::dirfd(d), name.c_str(), &st, 0) != 0 ||
          !S_ISREG(st.st_mode) || !sameDay(st.st_mtime, now))
        continue;
      names.push_back(name);
    }
    ::closedir(d);
    // readdir gives no set order; sorting makes the survey order, and so the numbering,
    // repeatable.
    std::sort(names.begin(), names.end());
    // Watched here as well as in addFile(), since the folder may hold no data file yet.
    if (watchFolder(options_.dir) < 0) {
      *error = options_.dir + ": cannot watch for changes: " + std::strerror(errno);
      return false;
    }
    for (const std::string& n : names) {
      std::string why;
      // Unlike a file named by the user, one found in the folder that cannot be opened does not
      // stop the start.
      if (!addFile(options_.dir + "/" + n, false, &why))
        std::fprintf(stderr, "vxlive: %s\n", why.c_str());
    }
  }
  return true;
}

// Begins a file in the running generation: fresh writer and feed, then a first advance(). The
// writer must exist before the feed that refers to it, and begin() puts the File entry ahead of
// the file's rows.
void SurveyFollower::startFile(Followed* f) {
  f->writer = std::make_unique<LogWriter>(log_, log_.takeFileNumber(), f->name);
  f->feed = std::make_unique<PositionFeed>(system_, rules_, f->name, *f->writer);
  f->held.clear();
  f->zoneNote.clear();
  f->writer->begin();
  // restart() has already made the source; a file that joins later comes without one.
  if (!f->source) {
    f->source = std::make_unique<GrowingFile>(f->fd);
    f->source->look();
  }
  advance(f);
}

// What the file holds now, to the page.
void SurveyFollower::advance(Followed* f) {
  // No feed means the file was refused in this generation; restart() gives it another try.
  if (!f->feed) return;
  const GrowingFile::Look look = f->source->look();
  if (look == GrowingFile::Look::Behind) {
    // Only asked for here and done by run(): restart() itself calls advance() through startFile(),
    // and would replace the feed and writer in use.
    restartAsked_ = true;
    return;
  }
  std::string why;
  if (!f->feed->read(*f->source, &why)) {
    // Said once: a file that is not a data file is read no further.
    if (!why.empty()) f->writer->note(why);
    f->feed.reset();
    f->writer->flush();
    return;
  }
  const std::string& held = f->source->held();
  Spot here;
  // Told only when the held bytes changed, so that a look that finds nothing new adds no entry.
  if (held != f->held && !held.empty() && f->feed->heldPosition(held, &here)) f->writer->here(here);
  f->held = held;
  const std::string note = zoneNote(system_, f->feed->fixes());
  // The first note is told; a later, different one only if it contains "too far", so that a
  // distance growing with each fix does not fill the page. This hangs on the wording of
  // zoneNote().
  if (!note.empty() && (f->zoneNote.empty() || note.find("too far") != std::string::npos) &&
      note != f->zoneNote) {
    f->writer->note(note);
    f->zoneNote = note;
  }
  f->writer->flush();
  if (!system_.fromFixes) return;
  FixExtent survey;
  for (const auto& other : files_)
    if (other->feed) survey.add(other->feed->fixes());
  int epsg = 0;
  if (systemMoved(system_, survey, &epsg)) restartAsked_ = true;
}

// A new generation: every file read again from its start, in the system
// the survey's fixes choose now.
void SurveyFollower::restart() {
  // Before all else: it sets the number counters back to zero, and the entries below belong to the
  // emptied log.
  log_.restart();
  restartAsked_ = false;
  // Two passes: the fixes of all files must be known to choose the system, and no row can be
  // placed before it is chosen.
  FixExtent survey;
  for (auto& f : files_) {
    f->feed.reset();
    f->writer.reset();
    f->source = std::make_unique<GrowingFile>(f->fd);
    f->source->look();
    survey.add(fixesOf(*f->source, rules_));
  }
  std::string why;
  if (!chooseLiveSystem(options_.crs, survey, &system_, &why)) {
    // The survey is still shown, in local metres, with the reason standing as the system's name.
    system_ = LiveSystem();
    system_.name = why;
  }
  {
    // The block ends the batch, and with it the lock, before startFile() flushes batches of its
    // own.
    SurveyLog::Batch batch(log_);
    Entry e;
    e.kind = EntryKind::System;
    e.placing = system_.kind == CrsChoice::Kind::Local ? Placing::Local : Placing::None;
    e.text = batch.text(system_.name);
    e.number = batch.text(system_.unit);
    batch.add(e);
  }
  if (onSystem) onSystem(system_);
  for (auto& f : files_) startFile(f.get());
}

std::vector<std::string> SurveyFollower::paths() const {
  std::vector<std::string> out;
  for (const auto& f : files_) out.push_back(f->path);
  return out;
}

void SurveyFollower::lookForNewFiles() {
  if (given_) return;
  DIR* d = ::opendir(options_.dir.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (!dataFileName(name)) continue;
    bool known = false;
    for (const auto& f : files_) known = known || f->name == name;
    struct stat st {};
    if (!known && ::fstatat(::dirfd(d), name.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode) &&
        sameDay(st.st_mtime, std::time(nullptr)))
      names.push_back(name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) {
    // A new file joins the generation that runs, read from its start.
    std::string why;
    // One that cannot be opened is not in files_, so the next rescan tries it again.
    if (addFile(options_.dir + "/" + n, false, &why)) startFile(files_.back().get());
  }
}

// Drains all waiting events into a few flags and a list, then acts once, so that a burst of writes
// costs one look at each file.
void SurveyFollower::readWatch() {
  alignas(inotify_event) char buf[16 * 1024];
  bool again = false, rescan = false, all = false;
  std::vector<Followed*> grew;
  for (;;) {
    const ssize_t n = ::read(inotify_, buf, sizeof buf);
    // The descriptor does not block: read fails once the queue is empty.
    if (n <= 0) break;
    for (char* p = buf; p < buf + n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(p);
      // Events vary in length: the name, padded to len bytes, follows the fixed part.
      p += sizeof(inotify_event) + ev->len;
      // The queue ran over and events were lost, so no file can be ruled out: all are looked at
      // and the folder is listed again.
      if (ev->mask & IN_Q_OVERFLOW) {
        all = rescan = true;
        continue;
      }
      std::string dir;
      for (const auto& [wd, d] : folders_)
        if (wd == ev->wd) dir = d;
      const std::string name = ev->len ? ev->name : "";
      Followed* hit = nullptr;
      for (auto& f : files_)
        if (folderOf(f->path) == dir && baseName(f->path) == name) hit = f.get();
      if (!hit) {
        if (ev->mask & (IN_CREATE | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE)) rescan = true;
        continue;
      }
      if (ev->mask & (IN_DELETE | IN_MOVED_FROM)) {
        again = true;  // gone: the survey is told without it
        continue;
      }
      if (ev->mask & (IN_CREATE | IN_MOVED_TO)) {
        struct stat st {};
        if (::stat(hit->path.c_str(), &st) != 0 || st.st_ino != hit->inode ||
            st.st_dev != hit->device)
          again = true;  // another file under the name
      }
      // Plain pointers into files_: they are used below only when files_ has not been rebuilt.
      if (std::find(grew.begin(), grew.end(), hit) == grew.end()) grew.push_back(hit);
    }
  }
  if (again) {
    // Files gone or replaced are opened again under their names, or left out.
    std::vector<std::unique_ptr<Followed>> old;
    // Rebuilt in the old order, so that the survey order stands.
    old.swap(files_);
    for (auto& f : old) {
      struct stat st {};
      if (::stat(f->path.c_str(), &st) == 0 && st.st_ino == f->inode && st.st_dev == f->device) {
        files_.push_back(std::move(f));
        continue;
      }
      // Copied because the reset frees f, and closes the old descriptor, before the name is opened
      // again.
      const std::string path = f->path;
      f.reset();
      std::string why;
      addFile(path, given_, &why);
    }
    restart();
  } else if (all) {
    for (auto& f : files_) advance(f.get());
  } else {
    for (Followed* f : grew) advance(f);
  }
  // Last, so that new files join the generation a restart may just have begun.
  if (rescan) lookForNewFiles();
}

void SurveyFollower::run(int stopFd) {
  restart();
  for (;;) {
    pollfd fds[2] = {{stopFd, POLLIN, 0}, {inotify_, POLLIN, 0}};
    const int n = ::poll(fds, 2, kLookAgainMs);
    if (n < 0 && errno == EINTR) continue;
    // Any event on stopFd ends the loop, a hang-up as well as data.
    if (n < 0 || fds[0].revents) break;
    if (fds[1].revents) {
      readWatch();
    } else {
      for (auto& f : files_) advance(f.get());
    }
    if (restartAsked_) restart();
  }
}
