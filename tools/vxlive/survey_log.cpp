/*
 * Fills the log through Batch, which holds its lock for as long as it lives, and empties it for a
 * new generation, telling the listener once the lock is free.
 */
#include "survey_log.h"

SurveyLog::Batch::~Batch() {
  // Unlocked by hand, since lock_ would be released only after this body, and a listener that
  // reads the log takes the same mutex.
  lock_.unlock();
  if (added_ && log_.listener_) log_.listener_();
}

void SurveyLog::Batch::add(const Entry& e) {
  log_.entries_.push_back(e);
  added_ = true;
}

int32_t SurveyLog::Batch::text(std::string s) {
  log_.texts_.push_back(std::move(s));
  return static_cast<int32_t>(log_.texts_.size() - 1);
}

void SurveyLog::Batch::model(const MeterModel& m) {
  const size_t bit = size_t{1} << modelIndex(m);
  if (log_.modelsSeen_ & bit) return;
  log_.modelsSeen_ |= bit;
  const size_t before = log_.columns_.names().size();
  log_.columns_.add(m);
  // A model whose channels all have columns already adds no entry.
  if (log_.columns_.names().size() == before) return;
  Entry e;
  e.kind = EntryKind::Columns;
  add(e);
}

void SurveyLog::restart() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++generation_;
    entries_.clear();
    entries_.shrink_to_fit();
    texts_.clear();
    texts_.shrink_to_fit();
    columns_ = ChannelColumns();
    modelsSeen_ = 0;
    readings_ = comments_ = lines_ = files_ = 0;
  }
  if (listener_) listener_();
}
