// vxupload: fetches data files from the field logger over a serial line.
// It calls the logger (which waits in its Upload Files screen), agrees the
// fastest speed both support, shows the logger's catalogue and fetches the
// files asked for into a directory, each checked against its catalogue size.
// Names from the logger are shown and stored escaped (pcside::escaped), so
// that no byte of theirs reaches a terminal or a directory as it came.
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cmdline/version.h"
#include "pcside/upload_client.h"
#include "progress.h"
#include "selection.h"
#include "target_dir.h"
#include "tty_line.h"
#include "upload_options.h"

namespace {

// Exit codes.
enum Exit {
  kOk = 0,          // every file asked for was fetched (or the catalogue listed)
  kSystem = 1,      // the device or the directory cannot be used
  kUsage = 2,       // bad usage, or a file the catalogue does not have
  kNoAnswer = 3,    // the logger did not answer, or stopped in the handshake
  kTransfer = 4,    // a speed trial, the catalogue or a file went wrong, or bytes came unasked
  kExists = 5,      // a file exists and --force was not given
  kUnsafeName = 6,  // a catalogue name that cannot be a file name here
  kInterrupted = 130,
};

// The handler only sets this flag, as little else is allowed in one; drive() and askFiles() look
// at it between their waits.
volatile sig_atomic_t g_interrupted = 0;
void onSignal(int) {
  g_interrupted = 1;
}

// The clock behind every time given to the client and the progress display. It is monotonic, so
// the two must not be mixed with wall-clock times.
int64_t nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Runs the client until done() holds, the client fails, the device fails
// or the operator interrupts. Returns false for the last two.
template <class Done, class Each>
bool drive(pcside::UploadClient& client, TtyLine& tty, Done done, Each each) {
  uint8_t buf[4096];
  // A failed client ends the loop with true as well, so callers must look at the phase after a
  // true return.
  while (!done() && client.phase() != pcside::UploadClient::Phase::Failed) {
    if (g_interrupted) return false;
    int64_t now = nowMs();
    client.tick(now);
    // The tick may itself have finished or failed the work; without this second look the loop
    // would wait for bytes that need not come.
    if (done() || client.phase() == pcside::UploadClient::Phase::Failed) break;
    const int64_t deadline = client.nextDeadlineMs();
    // A negative deadline means none is set. The wait is kept between 0 and 1000 ms: a deadline
    // 250 ms away waits 250, one 40 s away waits 1000, one already past waits 0. The upper bound
    // also limits how long an interrupt can go unnoticed.
    long wait = deadline < 0 ? 1000 : deadline - now;
    wait = wait < 0 ? 0 : wait > 1000 ? 1000 : wait;
    const long n = tty.receive(buf, sizeof buf, static_cast<int>(wait));
    // failed() catches errors from send(), which the client calls and which returns nothing.
    if (n < 0 || tty.failed()) return false;
    // The time is taken anew, since receive() may have waited up to a second.
    if (n > 0) client.received(buf, static_cast<size_t>(n), nowMs());
    each();
  }
  return true;
}

int failureExit(pcside::UploadClient::Failure f) {
  using F = pcside::UploadClient::Failure;
  // These three count as no answer from the logger (exit 3); every other failure of the client is
  // a transfer failure (exit 4).
  return f == F::NoAnswer || f == F::NoSpeedDigit || f == F::NoTrial ? kNoAnswer : kTransfer;
}

void listCatalogue(const std::vector<pcside::CatalogueEntry>& cat) {
  for (const auto& e : cat)
    std::printf("%4d  %-12s %9ld\n", e.number, shownName(e).c_str(), e.size);
  std::fflush(stdout);
}

// Says which words name nothing or more than one file; true when there were none.
bool allKnown(const std::vector<std::string>& unknown, size_t catalogueSize,
              const std::vector<std::string>& ambiguous) {
  // Both lists are printed in full, so all the wrong words show at once. Numbers outside the
  // catalogue are among the unknown, hence the valid range in that message.
  for (const std::string& w : ambiguous)
    std::fprintf(stderr, "vxupload: %s names more than one file; give its number\n", w.c_str());
  for (const std::string& w : unknown)
    std::fprintf(stderr, "vxupload: %s is not in the catalogue (%s)\n", w.c_str(),
                 catalogueSize == 0   ? "it is empty"
                 : catalogueSize == 1 ? "1 file"
                                      : ("files 1 to " + std::to_string(catalogueSize)).c_str());
  return unknown.empty() && ambiguous.empty();
}

// Asks on the terminal which files to fetch, until the answer names only
// files of the catalogue. An empty answer (or the end of the input) asks for
// none; false when interrupted.
bool askFiles(const std::vector<pcside::CatalogueEntry>& cat, std::vector<int>* numbers) {
  for (;;) {
    std::printf("Fetch which files? (numbers, ranges like 2-5, names; a: all; Enter: none) ");
    std::fflush(stdout);
    std::string line;
    for (;;) {
      if (g_interrupted) return false;
      // The wait is cut into 200 ms pieces so that the interrupt flag is seen while nobody types.
      // The bytes are read one at a time without stdio, whose buffer could hold input that poll()
      // does not report.
      pollfd p{STDIN_FILENO, POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      char c = 0;
      const ssize_t r = ::read(STDIN_FILENO, &c, 1);
      if (r < 0 && errno == EINTR) continue;
      // The end of the input drops a half-typed line and leaves numbers empty, so nothing is
      // fetched.
      if (r <= 0) {
        std::printf("\n");
        return true;
      }
      if (c == '\n') break;
      line += c;
    }
    const std::vector<std::string> words = selectionWords(line);
    // Only as the sole word does "a" mean all. It wins over a file of that name, which can still
    // be chosen by number.
    if (words.size() == 1 && (words[0] == "a" || words[0] == "A")) {
      for (const auto& e : cat) numbers->push_back(e.number);
      return true;
    }
    std::vector<std::string> unknown, ambiguous;
    *numbers = selectFiles(words, cat, &unknown, &ambiguous);
    if (allKnown(unknown, cat.size(), ambiguous)) return true;
    // One wrong word drops the whole answer: after "2, nosuch", file 2 is not fetched either and
    // the question comes again.
    numbers->clear();
  }
}

// Says what came unasked, and where; true when nothing did.
bool noneUnasked(long bytes, const std::string& where) {
  if (bytes == 0) return true;
  std::fprintf(stderr, "vxupload: %s came from the logger unasked %s; dropped\n",
               pcside::count(bytes, "byte").c_str(), where.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  UploadOptions o;
  std::string error;
  switch (parseUploadOptions(argc, argv, &o, &error)) {
    case UploadParsed::Bad:
      std::fprintf(stderr, "vxupload: %s\nTry 'vxupload --help' for more information.\n",
                   error.c_str());
      return kUsage;
    case UploadParsed::Help:
      writeUploadUsage(stdout);
      return kOk;
    case UploadParsed::Version:
      std::printf("vxupload %s\n", cmdline::version);
      return kOk;
    case UploadParsed::Run:
      break;
  }
  signal(SIGINT, onSignal);
  signal(SIGTERM, onSignal);
  signal(SIGHUP, onSignal);
  // A file size limit (ulimit -f) is a write error like a full disk, not the end.
  signal(SIGXFSZ, SIG_IGN);

  // Without files named, a person at a terminal is asked which to fetch
  // once the catalogue is in: the logger then still waits for requests.
  const bool asking = !o.all && o.wanted.empty() && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
  const bool fetching = o.all || !o.wanted.empty() || asking;
  TargetDir dir;
  if (fetching && !dir.open(o.dir, &error)) {
    std::fprintf(stderr, "vxupload: %s\n", error.c_str());
    return kSystem;
  }
  TtyLine tty;
  if (!tty.open(o.device, &error)) {
    std::fprintf(stderr, "vxupload: %s\n", error.c_str());
    return kSystem;
  }
  int fastest = pcside::kSlowestIndex;
  for (int i = pcside::speedIndex(o.maxSpeed); i <= pcside::kSlowestIndex; ++i)
    if (tty.takes(pcside::kSpeedOfIndex[i])) {
      fastest = i;
      break;
    }

  pcside::Timings timings;
  timings.callMs = o.waitSeconds * 1000LL;
  pcside::UploadClient client(tty, fastest, timings);
  if (!o.quiet) {
    client.onNote = [](const std::string& note) {
      std::fprintf(stderr, "vxupload: %s\n", note.c_str());
    };
    std::fprintf(stderr, "vxupload: calling the logger on %s (up to %d s)\n", o.device.c_str(),
                 o.waitSeconds);
  }
  client.start(nowMs());
  using Phase = pcside::UploadClient::Phase;
  if (!drive(
          client, tty, [&] { return client.phase() == Phase::Ready; }, [] {})) {
    std::fprintf(stderr, "vxupload: %s\n", g_interrupted ? "interrupted" : tty.error().c_str());
    return g_interrupted ? kInterrupted : kSystem;
  }
  if (client.phase() == Phase::Failed) {
    std::fprintf(stderr, "vxupload: %s\n", client.failureText().c_str());
    return failureExit(client.failure());
  }
  const auto& cat = client.catalogue();
  bool clean = noneUnasked(client.unaskedAfterCatalogue(), "after the catalogue");
  std::vector<int> numbers;
  if (!fetching) {
    listCatalogue(cat);
    return clean ? kOk : kTransfer;
  }
  if (asking) {
    listCatalogue(cat);
    if (cat.empty()) return clean ? kOk : kTransfer;
    if (!askFiles(cat, &numbers)) {
      std::fprintf(stderr, "vxupload: interrupted\n");
      return kInterrupted;
    }
  } else if (o.all) {
    for (const auto& e : cat) numbers.push_back(e.number);
  } else {
    std::vector<std::string> unknown, ambiguous;
    numbers = selectFiles(o.wanted, cat, &unknown, &ambiguous);
    if (!allKnown(unknown, cat.size(), ambiguous)) {
      listCatalogue(cat);
      return kUsage;
    }
  }

  int result = kOk;
  Progress progress(stderr, isatty(STDERR_FILENO) == 1);
  for (const int number : numbers) {
    const pcside::CatalogueEntry* e = &cat[static_cast<size_t>(number - 1)];
    const std::string name = pcside::escaped(e->name);  // as shown and as stored
    std::string why;
    TargetDir::Check check = TargetDir::Check::Unsafe;
    if (pcside::safeFileName(e->name, &why)) check = dir.check(name, o.force, &why);
    if (check != TargetDir::Check::Ok) {
      std::fprintf(stderr, "vxupload: file %d \"%s\" not fetched: %s\n", e->number,
                   shownName(*e).c_str(), why.c_str());
      if (result == kOk) result = check == TargetDir::Check::Unsafe ? kUnsafeName : kExists;
      continue;
    }
    if (!dir.begin(name, &error)) {
      std::fprintf(stderr, "vxupload: %s\n", error.c_str());
      return kSystem;
    }
    // A write that fails (a full disk) stops the writing, not the reading:
    // the rest of the file still comes and must not be taken for the next.
    client.onData = [&](const uint8_t* b, size_t n) { dir.write(b, n); };
    if (!o.quiet) progress.begin(name, e->size, nowMs());
    client.fetch(e->number, nowMs());
    const bool ran = drive(
        client, tty, [&] { return client.phase() == Phase::Ready; },
        [&] {
          if (!o.quiet) progress.update(client.fileReceived(), nowMs());
        });
    const bool whole = ran && client.phase() == Phase::Ready;
    clean =
        noneUnasked(client.unaskedBeforeRequest(), "before " + name + " was asked for") && clean;
    if (!whole) {
      if (!o.quiet) progress.end(Progress::Outcome::Incomplete, nowMs());
      dir.abandon();
      if (g_interrupted) {
        std::fprintf(stderr, "vxupload: interrupted; %s not kept\n", name.c_str());
        return kInterrupted;
      }
      std::fprintf(stderr, "vxupload: %s: %s\n", name.c_str(),
                   ran ? client.failureText().c_str() : tty.error().c_str());
      return ran ? kTransfer : kSystem;
    }
    const TargetDir::Finish finish = dir.finish(e->size, o.force, &error);
    const bool kept = finish == TargetDir::Finish::Kept;
    if (!o.quiet)
      progress.end(kept ? Progress::Outcome::Fetched : Progress::Outcome::NotKept, nowMs());
    if (client.unaskedAfterFile() > 0) {
      clean = false;
      std::fprintf(stderr,
                   "vxupload: %s: the logger sent %s more than the catalogue's %ld; dropped%s\n",
                   name.c_str(), pcside::count(client.unaskedAfterFile(), "byte").c_str(), e->size,
                   kept ? " (the file kept holds the bytes announced)" : "");
    }
    if (!kept) {
      std::fprintf(stderr, "vxupload: %s\n", error.c_str());
      if (result == kOk) result = finish == TargetDir::Finish::Exists ? kExists : kSystem;
      continue;
    }
    std::printf("%s\n", name.c_str());
    std::fflush(stdout);
  }
  if (!clean && result == kOk) result = kTransfer;
  if (asking && !o.quiet)
    std::fprintf(stderr,
                 "vxupload: the logger still waits for file selections: Esc there ends it\n");
  return result;
}
