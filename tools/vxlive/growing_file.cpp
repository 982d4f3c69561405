#include "growing_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// The place of a whole line record in its group (L, B, A, Z), or -1.
int lineRecord(const char* rec) {
  return rec[kRecordLength - 1] == '\n' ? lineOrder(recordKind(rec[0])) : -1;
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

// The file as it is, for looks at its end that hand nothing out.
class GrowingFile::Raw : public RecordSource {
 public:
  Raw(GrowingFile& f, long end) : f_(f), end_(end) {}
  size_t readAt(long pos, char* buf, size_t n) override {
    if (pos < 0 || pos >= end_) return 0;
    return f_.readSome(pos, buf,
                       static_cast<size_t>(std::min<long>(static_cast<long>(n), end_ - pos)));
  }

 private:
  GrowingFile& f_;
  long end_;
};

long GrowingFile::readableEnd(long size) {
  held_.clear();
  const long whole = size / kRecordLength * kRecordLength;
  Raw raw(*this, whole);
  // A GPS group the whole records leave open: its time stamp is on its way.
  const FileTail tail = fileTail(raw, whole);
  long end = tail.tornGroupPos >= kRecordLength ? tail.tornGroupPos : whole;
  char rec[kRecordLength];
  // A line's records before its last one ("Z"), in their order.
  for (long at = end - kRecordLength, next = 4; at >= kRecordLength; at -= kRecordLength) {
    const int order = readRecord(raw, at, rec) ? lineRecord(rec) : -1;
    if (order < 0 || order >= next || order == 3) break;
    next = order;
    end = at;
  }
  if (manual_ < 0 && readRecord(raw, 0, rec)) {
    // The logging mode of the file, from its identification record: only
    // in Manual mode does the logger write a GPS group over the last one.
    Identification id;
    parseIdentification(rec, id);
    manual_ = id.instrumentMode == 2 ? 1 : 0;
  }
  if (manual_ != 1 || end < whole) return end;
  for (int back = 1; back <= kLongestGroup; ++back) {
    const long at = end - back * kRecordLength;
    if (at < kRecordLength) break;  // the identification record is no group
    if (!readRecord(raw, at, rec) || !gpsRecord(rec)) break;
    if (recordKind(rec[0]) == RecordKind::GpsFirst) {
      held_.resize(static_cast<size_t>(end - at));
      held_.resize(raw.readAt(at, held_.data(), held_.size()) / kRecordLength * kRecordLength);
      return at;
    }
  }
  return end;
}

bool GrowingFile::tailUnchanged(long size) {
  if (size < handedEnd_) return false;
  if (tail_.empty()) return true;
  std::string now(tail_.size(), '\0');
  const long from = handedEnd_ - static_cast<long>(tail_.size());
  return readSome(from, now.data(), now.size()) == now.size() && now == tail_;
}

GrowingFile::Look GrowingFile::look() {
  struct stat st {};
  if (behind_ || ::fstat(fd_, &st) != 0 || !tailUnchanged(st.st_size)) {
    behind_ = true;
    return Look::Behind;
  }
  // What was handed out stays readable (a Manual mode group read once a
  // record followed it, whatever the logger writes after it).
  const long before = end_;
  end_ = std::max({readableEnd(st.st_size), handedEnd_, end_});
  return end_ > before ? Look::Grew : Look::Same;
}

size_t GrowingFile::readAt(long pos, char* buf, size_t n) {
  if (pos < 0 || pos >= end_ || behind_) return 0;
  size_t want = static_cast<size_t>(std::min<long>(static_cast<long>(n), end_ - pos));
  if (want >= static_cast<size_t>(kRecordLength)) want = want / kRecordLength * kRecordLength;
  const size_t got = readSome(pos, buf, want) / kRecordLength * kRecordLength;
  if (got == 0) return 0;
  const long gotEnd = pos + static_cast<long>(got);
  // Bytes handed out before must read as they did.
  const long tailFrom = handedEnd_ - static_cast<long>(tail_.size());
  const long overlap = std::min(gotEnd, handedEnd_) - pos;
  if (overlap > 0 && pos >= tailFrom &&
      std::memcmp(buf, tail_.data() + (pos - tailFrom), static_cast<size_t>(overlap)) != 0) {
    behind_ = true;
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
