/*
 * Turns byte counts and millisecond times supplied by the caller into progress text. begin resets
 * the state kept for one file and draws the zero state through update; update stores the latest
 * count, which end reuses for its closing figures. begin must therefore come before update and
 * end.
 */
#include "progress.h"

#include "pcside/upload_client.h"

namespace {
std::string clockText(double seconds) {
  if (seconds < 0) seconds = 0;
  // Rounds to the nearest second, so 59.6 prints as 1:00; minutes are not carried into hours, so
  // 3700 seconds prints as 61:40.
  const long s = static_cast<long>(seconds + 0.5);
  char b[32];
  std::snprintf(b, sizeof b, "%ld:%02ld", s / 60, s % 60);
  return b;
}
}  // namespace

void Progress::begin(const std::string& name, long size, int64_t nowMs) {
  name_ = name;
  size_ = size;
  got_ = 0;
  startMs_ = nowMs;
  // -1 means nothing is drawn yet, so the first update escapes the 100 ms limit.
  shownMs_ = -1;
  shownTenth_ = 0;
  if (!terminal_)
    std::fprintf(out_, "%s: %s\n", name_.c_str(), pcside::count(size_, "byte").c_str());
  update(0, nowMs);
}

std::string Progress::figures(long got, int64_t nowMs) const {
  const double secs = (nowMs - startMs_) / 1000.0;
  const double rate = secs > 0 ? got / secs : 0.0;
  char b[128];
  std::snprintf(
      b, sizeof b, "%ld/%ld bytes, %.1f kB/s, %s %s", got, size_, rate / 1000.0,
      got < size_ && rate > 0 ? clockText((size_ - got) / rate).c_str() : clockText(secs).c_str(),
      got < size_ ? "left" : "taken");
  return b;
}

void Progress::update(long got, int64_t nowMs) {
  got_ = got;
  if (terminal_) {
    // The last bytes are exempt from the limit, otherwise a fast finish could leave the bar short.
    if (shownMs_ >= 0 && nowMs - shownMs_ < 100 && got < size_) return;
    shownMs_ = nowMs;
    const int width = 24;
    // 600 of 1000 bytes gives 14 marks (14.4 cut down); an empty file shows a full bar instead of
    // dividing by zero.
    const int fill = size_ > 0 ? static_cast<int>(width * static_cast<double>(got) / size_) : width;
    std::string bar(static_cast<size_t>(fill), '#');
    bar.resize(width, '.');
    std::fprintf(out_, "\r%-12s [%s] %s\x1b[K", name_.c_str(), bar.c_str(),
                 figures(got, nowMs).c_str());
    std::fflush(out_);
    return;
  }
  const int tenth = size_ > 0 ? static_cast<int>(10 * static_cast<double>(got) / size_) : 10;
  // A jump from 5% to 37% prints only the 30% line; completion is left to end.
  if (tenth > shownTenth_ && got < size_) {
    shownTenth_ = tenth;
    std::fprintf(out_, "%s: %d%% (%s)\n", name_.c_str(), tenth * 10, figures(got, nowMs).c_str());
  }
}

void Progress::end(Outcome outcome, int64_t nowMs) {
  if (terminal_) {
    shownMs_ = -1;
    update(got_, nowMs);
    std::fprintf(out_, "\n");
  }
  const char* said = outcome == Outcome::Fetched      ? "fetched"
                     : outcome == Outcome::Incomplete ? "incomplete"
                                                      : "not kept";
  if (!terminal_ || outcome != Outcome::Fetched)
    std::fprintf(out_, "%s: %s (%s)\n", name_.c_str(), said, figures(got_, nowMs).c_str());
  std::fflush(out_);
}
