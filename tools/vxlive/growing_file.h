// A data file read while the logger writes it: a record source over the
// records that can be read so far, looked at again each time the file may
// have grown, so that the record reader and everything behind it read each
// record once, in order, as the file grows. Opened read-only; it never
// writes, and it never waits.
//
// What it hands out never changes under the reader: a partial record at
// the end, a GPS group or a line's records that the end leaves open (the
// logger is still writing them), and in a file written in Manual mode the
// last GPS group (the logger writes each new group over it until another
// record follows) are held back until the file goes on after them; none of
// them is damage while the file may still grow. Each look compares the
// bytes handed out last with the file again: when they changed (readings
// deleted in the field, the file emptied for a new run), or the file
// shrank, the file must be read again from its start.
#pragma once
#include <string>

#include "records/record_reader.h"

class GrowingFile : public RecordSource {
 public:
  // fd: the file, open for reading; it stays the caller's.
  explicit GrowingFile(int fd) : fd_(fd) {}

  enum class Look {
    Same,    // nothing more to read
    Grew,    // records up to end() can be read
    Behind,  // bytes handed out changed, or the file shrank: read it again from its start
  };
  Look look();
  // Where the records that can be read end.
  long end() const { return end_; }
  // The whole records held back at the end: Manual mode's last GPS group.
  const std::string& held() const { return held_; }

  // Bytes before end() only.
  size_t readAt(long pos, char* buf, size_t n) override;

  // How far back the bytes handed out are compared with the file again.
  static constexpr long kWatchedTail = 16 * 1024;

 private:
  class Raw;
  long readableEnd(long size);
  bool tailUnchanged(long size);
  size_t readSome(long pos, char* buf, size_t n);

  int fd_;
  long end_ = 0;
  bool behind_ = false;  // bytes handed out read otherwise now
  std::string held_;
  int manual_ = -1;     // the file was written in Manual mode: 1 yes, 0 no, -1 not known yet
  long handedEnd_ = 0;  // the end of the bytes handed out
  std::string tail_;    // the last of them (kWatchedTail at most), ending at handedEnd_
};
