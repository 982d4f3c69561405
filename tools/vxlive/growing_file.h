// A data file read while the logger writes it: a record source over the
// whole records written so far, which waits for more where they end, so
// that the record reader and everything behind it walk the file once, from
// its start, as it grows. Opened read-only; it never writes.
//
// What it hands out never changes under the reader: in a file written in
// Manual mode the last GPS group at the end is held back until another
// record follows it (the logger writes each new group over it), a partial record
// is never handed out, and before each wait the bytes read last are looked
// at again. When they changed (readings deleted in the field, the file
// emptied for a new run), or the file shrank, the source ends and says so:
// the file must be read again from its start.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "records/record_reader.h"

class GrowingFile : public RecordSource {
 public:
  // Called when everything written so far has been read, before waiting:
  // held holds the whole records held back at the end (the last GPS group).
  using Idle = std::function<void(const std::string& held)>;

  // fd: the file, open for reading; it stays the caller's.
  GrowingFile(int fd, Idle idle) : fd_(fd), idle_(std::move(idle)) {}

  size_t readAt(long pos, char* buf, size_t n) override;

  // The file may have changed: a waiting readAt looks again. Any thread.
  void wake();
  // readAt returns 0 from now on (the walk ends). Any thread.
  void stop();
  // The source ended because bytes it had handed out changed, or the file shrank.
  bool changedBehind() const { return changedBehind_; }

  // How far back the bytes handed out are compared with the file again.
  static constexpr long kWatchedTail = 16 * 1024;
  // How long a wait lasts without a word from the watcher, in case the
  // file system tells no changes (a network file system).
  static constexpr int kLookAgainMs = 2000;

 private:
  long readableEnd(long size, std::string* held);
  bool tailUnchanged(long size);
  size_t readSome(long pos, char* buf, size_t n);

  int fd_;
  Idle idle_;
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t changes_ = 0;
  bool stopped_ = false;
  bool changedBehind_ = false;
  int manual_ = -1;     // the file was written in Manual mode: 1 yes, 0 no, -1 not known yet
  long handedEnd_ = 0;  // the end of the bytes handed out
  std::string tail_;    // the last of them (kWatchedTail at most), ending at handedEnd_
};
