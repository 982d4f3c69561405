// The survey as the pages are told it: an append-only log of entries (files,
// lines, readings, comments, later placements of them, fixes, notes), shared
// by the follower of the files and the connections that stream it.
//
// Each page streams the log from a cursor of its own, so that a page opened
// mid-survey is told everything so far and a slow page only falls behind:
// nothing is queued for a connection. A change that the log cannot tell as
// an addition (bytes already read that changed in a file, a file gone, the
// first fix of a survey drawn without one, the survey's centre in another
// UTM zone) starts a new generation: the log is emptied and told anew, and
// each page starts again from its beginning.
#pragma once
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "columns.h"
#include "core/model.h"

enum class EntryKind : uint8_t {
  File,        // a file of the survey: text its name
  Columns,     // the channel columns grew (a file of another model)
  System,      // the coordinate system: text its name, number the text of its unit ("m"); how 1 for
               // local metres
  Line,        // a survey line begins: text its name, code its direction
  Reading,     // a reading: number, line, station, time, values, position
  Comment,     // a comment: number, line, time, text, position
  Place,       // a reading (how of the entry placed) or comment, placed anew
  Fix,         // a GPS fix of the survey: the track, the newest position
  Here,        // the receiver's newest position, not yet part of the survey
  Note,        // a message for the page: text
  Background,  // the background picture: text its box
};

// How a position came about, as the page is told it.
enum class Placing : uint8_t {
  None,          // no position
  Interpolated,  // between two fixes
  Nearest,       // at the nearest fix within a second
  Local,         // line and station (local metres)
  Waiting,       // for now: as if the file ended here; a later fix may move it
  Extrapolated,  // along the track at the nearest fix, within a second of it
};

struct Entry {
  EntryKind kind = EntryKind::Note;
  Placing placing = Placing::None;
  uint8_t model = 0;        // Reading: the model index (for its channel slots)
  uint8_t mask = 0;         // Reading: bit n set where slot n holds a value; Fix: its quality
  char code = ' ';          // Line: the direction; Place: 'r' reading, 'c' comment
  bool hasStation = false;  // Reading
  int32_t file = -1;        // the file's number in this generation
  int32_t line = -1;        // the line's number in this generation
  int32_t number = -1;      // Reading, Comment: its number; Place: the one placed
  int32_t text = -1;        // index into the log's texts (Background: its box, "W,S,E,N")
  double x = 0, y = 0;      // with placing other than None
  double station = 0.0;
  int64_t at = -1;  // logger time in hundredths of a second; -1 none
  float values[6] = {};
};

class SurveyLog {
 public:
  // What a reader sees, while it holds the log.
  struct View {
    uint64_t generation;
    const std::vector<Entry>& entries;
    const std::vector<std::string>& texts;
    const ChannelColumns& columns;
  };

  // Entries go in under one lock, a batch at a time; then the listener is
  // told (outside the lock).
  class Batch {
   public:
    explicit Batch(SurveyLog& log) : log_(log), lock_(log.mutex_) {}
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    uint64_t generation() const { return log_.generation_; }
    void add(const Entry& e);
    int32_t text(std::string s);
    // The columns of model m join the survey's (a Columns entry when they grow).
    void model(const MeterModel& m);

   private:
    SurveyLog& log_;
    std::unique_lock<std::mutex> lock_;
    bool added_ = false;
  };

  // Numbers of this generation, taken as the files' readings, comments,
  // lines and the files themselves are met (numbered across the files in
  // the order met).
  int32_t takeReadingNumber() { return readings_++; }
  int32_t takeCommentNumber() { return comments_++; }
  int32_t takeLineNumber() { return lines_++; }
  int32_t takeFileNumber() { return files_++; }

  // Called after each batch that added entries, and after a new generation.
  void setListener(std::function<void()> f) { listener_ = std::move(f); }
  // Empties the log: a new generation begins.
  void restart();
  // Reads the log under its lock.
  template <typename F>
  auto read(F f) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return f(View{generation_, entries_, texts_, columns_});
  }
  uint64_t generation() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return generation_;
  }
  size_t size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
  }

 private:
  mutable std::mutex mutex_;
  // Generations of this run are numbered on from its start time, so that a
  // page that reconnects with a cursor of an earlier run of the program
  // never takes it for one of this run.
  uint64_t generation_ = static_cast<uint64_t>(std::time(nullptr)) * 1000;
  std::vector<Entry> entries_;
  std::vector<std::string> texts_;
  ChannelColumns columns_;
  size_t modelsSeen_ = 0;  // bit n: model n's columns are in
  std::atomic<int32_t> readings_{0}, comments_{0}, lines_{0}, files_{0};
  std::function<void()> listener_;
};
