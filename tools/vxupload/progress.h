// A progress display for each file: a bar redrawn in place with the bytes,
// the speed and the time left on a terminal, plain lines (every tenth of
// the file) elsewhere. The last line says what became of the file:
// "fetched" only once it is whole on disk under its name.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

class Progress {
 public:
  Progress(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}
  void begin(const std::string& name, long size, int64_t nowMs);
  void update(long got, int64_t nowMs);
  enum class Outcome {
    Fetched,     // whole on disk, under its name
    Incomplete,  // the logger stopped before its size
    NotKept,     // all of it came, but it could not be kept (a full disk, say)
  };
  void end(Outcome outcome, int64_t nowMs);

 private:
  std::string figures(long got, int64_t nowMs) const;

  std::FILE* out_;
  bool terminal_;
  std::string name_;
  long size_ = 0, got_ = 0;
  int64_t startMs_ = 0, shownMs_ = -1;
  int shownTenth_ = 0;
};
