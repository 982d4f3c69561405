#include "growing_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {
// A GPS group of the longest sentence is a handful of records: a group
// whose start lies further back than this is no group the logger is still
// writing over.
constexpr int kLongestGroup = 16;

bool gpsRecord(const char* rec) {
  const RecordKind k = recordKind(rec[0]);
  return rec[kRecordLength - 1] == '\n' &&
         (k == RecordKind::GpsFirst || k == RecordKind::GpsPiece || k == RecordKind::GpsStamp);
}
}  // namespace

size_t GrowingFile::readSome(long pos, char* buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd_, buf + got, n - got, pos + static_cast<long>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  return got;
}

long GrowingFile::readableEnd(long size, std::string* held) {
  const long whole = size / kRecordLength * kRecordLength;
  if (manual_ < 0 && whole >= kRecordLength) {
    // The logging mode of the file, from its identification record: only
    // in Manual mode does the logger write a GPS group over the last one.
    char rec[kRecordLength];
    if (readSome(0, rec, kRecordLength) == static_cast<size_t>(kRecordLength)) {
      Identification id;
      parseIdentification(rec, id);
      manual_ = id.instrumentMode == 2 ? 1 : 0;
    }
  }
  if (manual_ != 1) return whole;
  char rec[kRecordLength];
  for (int back = 1; back <= kLongestGroup; ++back) {
    const long at = whole - back * kRecordLength;
    if (at < kRecordLength) break;  // the identification record is no group
    if (readSome(at, rec, kRecordLength) != static_cast<size_t>(kRecordLength) || !gpsRecord(rec))
      break;
    if (recordKind(rec[0]) == RecordKind::GpsFirst) {
      held->resize(static_cast<size_t>(whole - at));
      held->resize(readSome(at, held->data(), held->size()) / kRecordLength * kRecordLength);
      return std::max(at, handedEnd_);
    }
  }
  return whole;
}

bool GrowingFile::tailUnchanged(long size) {
  if (size < handedEnd_) return false;
  if (tail_.empty()) return true;
  std::string now(tail_.size(), '\0');
  const long from = handedEnd_ - static_cast<long>(tail_.size());
  return readSome(from, now.data(), now.size()) == now.size() && now == tail_;
}

size_t GrowingFile::readAt(long pos, char* buf, size_t n) {
  if (pos < 0) return 0;
  for (;;) {
    uint64_t seen;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopped_) return 0;
      seen = changes_;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !tailUnchanged(st.st_size)) {
      changedBehind_ = true;
      return 0;
    }
    std::string held;
    const long end = readableEnd(st.st_size, &held);
    if (pos < end) {
      size_t want = static_cast<size_t>(std::min<long>(static_cast<long>(n), end - pos));
      if (want >= static_cast<size_t>(kRecordLength)) want = want / kRecordLength * kRecordLength;
      const size_t got = readSome(pos, buf, want) / kRecordLength * kRecordLength;
      if (got > 0) {
        const long gotEnd = pos + static_cast<long>(got);
        // Bytes handed out before must read as they did.
        const long overlap = std::min(gotEnd, handedEnd_) - pos;
        if (overlap > 0 && pos >= handedEnd_ - static_cast<long>(tail_.size()) &&
            std::memcmp(buf, tail_.data() + (pos - (handedEnd_ - static_cast<long>(tail_.size()))),
                        static_cast<size_t>(overlap)) != 0) {
          changedBehind_ = true;
          return 0;
        }
        if (gotEnd > handedEnd_) {
          if (pos > handedEnd_) tail_.clear();
          const long from = std::max(pos, handedEnd_);
          tail_.append(buf + (from - pos), static_cast<size_t>(gotEnd - from));
          if (tail_.size() > static_cast<size_t>(kWatchedTail))
            tail_.erase(0, tail_.size() - static_cast<size_t>(kWatchedTail));
          handedEnd_ = gotEnd;
        }
        return got;
      }
    }
    idle_(held);
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(kLookAgainMs),
                      [&] { return stopped_ || changes_ != seen; });
  }
}

void GrowingFile::wake() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++changes_;
  changed_.notify_all();
}

void GrowingFile::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  changed_.notify_all();
}
