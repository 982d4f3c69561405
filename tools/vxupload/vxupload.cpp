// vxupload: fetches data files from the field logger over a serial line.
// It calls the logger (which waits in its Upload Files screen), agrees the
// fastest speed both support, shows the logger's catalogue and fetches the
// files asked for into a directory, each checked against its catalogue size.
#include <getopt.h>
#include <signal.h>
#include <strings.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "pcside/upload_client.h"
#include "progress.h"
#include "target_dir.h"
#include "tty_line.h"

namespace {

// Exit codes.
enum Exit {
  kOk = 0,          // every file asked for was fetched (or the catalogue listed)
  kSystem = 1,      // the device or the directory cannot be used
  kUsage = 2,       // bad usage, or a file the catalogue does not have
  kNoAnswer = 3,    // the logger did not answer, or stopped in the handshake
  kTransfer = 4,    // a speed trial, the catalogue or a file went wrong
  kExists = 5,      // a file exists and --force was not given
  kUnsafeName = 6,  // a catalogue name that cannot be a file name here
  kInterrupted = 130,
};

volatile sig_atomic_t g_interrupted = 0;
void onSignal(int) {
  g_interrupted = 1;
}

int64_t nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void usage(std::FILE* out) {
  std::fprintf(out,
               "usage: vxupload [options] DEVICE            list the logger's files\n"
               "       vxupload [options] DEVICE N|NAME...  fetch files by number or name\n"
               "       vxupload [options] --all DEVICE      fetch every file\n"
               "\n"
               "Start Upload Files on the logger, then vxupload (or the other way round).\n"
               "\n"
               "  --all             fetch every file of the catalogue\n"
               "  --dir DIR         where the files go (default: the current directory)\n"
               "  --force           replace files that exist\n"
               "  --max-speed BAUD  fastest line speed to agree: 115200 (default), 57600,\n"
               "                    38400, 19200 or 9600\n"
               "  --wait SECONDS    how long to call the logger (default 120)\n"
               "  --help            this text\n"
               "\n"
               "exit codes: 0 all fetched, 1 device or directory unusable, 2 bad usage or\n"
               "a file not in the catalogue, 3 no answer from the logger, 4 a transfer\n"
               "failed, 5 a file exists (no --force), 6 an unsafe name in the catalogue\n");
}

struct Options {
  bool all = false, force = false;
  std::string dir = ".";
  int maxSpeed = 115200;
  int waitSeconds = 120;
  std::string device;
  std::vector<std::string> wanted;
};

bool parse(int argc, char** argv, Options* o, bool* help) {
  static const option kLong[] = {{"all", no_argument, nullptr, 'a'},
                                 {"dir", required_argument, nullptr, 'd'},
                                 {"force", no_argument, nullptr, 'f'},
                                 {"max-speed", required_argument, nullptr, 's'},
                                 {"wait", required_argument, nullptr, 'w'},
                                 {"help", no_argument, nullptr, 'h'},
                                 {nullptr, 0, nullptr, 0}};
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, "ad:fs:w:h", kLong, nullptr)) != -1;) {
    char* end = nullptr;
    switch (c) {
      case 'a':
        o->all = true;
        break;
      case 'd':
        o->dir = optarg;
        break;
      case 'f':
        o->force = true;
        break;
      case 's':
        o->maxSpeed = static_cast<int>(std::strtol(optarg, &end, 10));
        if (*end || pcside::speedIndex(o->maxSpeed) == 0) {
          std::fprintf(stderr, "vxupload: --max-speed takes 115200, 57600, 38400, 19200 or 9600\n");
          return false;
        }
        break;
      case 'w':
        o->waitSeconds = static_cast<int>(std::strtol(optarg, &end, 10));
        if (*end || o->waitSeconds < 1) {
          std::fprintf(stderr, "vxupload: --wait takes a number of seconds\n");
          return false;
        }
        break;
      case 'h':
        *help = true;
        return true;
      default:
        std::fprintf(stderr, "vxupload: unknown option or missing value: %s\n", argv[optind - 1]);
        return false;
    }
  }
  if (optind >= argc) {
    std::fprintf(stderr, "vxupload: which device? (a serial port or pseudo-terminal)\n");
    return false;
  }
  o->device = argv[optind++];
  for (; optind < argc; ++optind) o->wanted.push_back(argv[optind]);
  if (o->all && !o->wanted.empty()) {
    std::fprintf(stderr, "vxupload: --all or files by name or number, not both\n");
    return false;
  }
  return true;
}

// Runs the client until done() holds, the client fails, the device fails
// or the operator interrupts. Returns false for the last two.
template <class Done, class Each>
bool drive(pcside::UploadClient& client, TtyLine& tty, Done done, Each each) {
  uint8_t buf[4096];
  while (!done() && client.phase() != pcside::UploadClient::Phase::Failed) {
    if (g_interrupted) return false;
    int64_t now = nowMs();
    client.tick(now);
    if (done() || client.phase() == pcside::UploadClient::Phase::Failed) break;
    const int64_t deadline = client.nextDeadlineMs();
    long wait = deadline < 0 ? 1000 : deadline - now;
    wait = wait < 0 ? 0 : wait > 1000 ? 1000 : wait;
    const long n = tty.receive(buf, sizeof buf, static_cast<int>(wait));
    if (n < 0 || tty.failed()) return false;
    if (n > 0) client.received(buf, static_cast<size_t>(n), nowMs());
    each();
  }
  return true;
}

int failureExit(pcside::UploadClient::Failure f) {
  using F = pcside::UploadClient::Failure;
  return f == F::NoAnswer || f == F::NoSpeedDigit || f == F::NoTrial ? kNoAnswer : kTransfer;
}

// The catalogue entries asked for, in order, each once.
bool resolve(const Options& o, const std::vector<pcside::CatalogueEntry>& cat,
             std::vector<const pcside::CatalogueEntry*>* out) {
  std::set<int> seen;
  auto add = [&](const pcside::CatalogueEntry& e) {
    if (seen.insert(e.number).second) out->push_back(&e);
  };
  if (o.all) {
    for (const auto& e : cat) add(e);
    return true;
  }
  bool ok = true;
  for (const std::string& w : o.wanted) {
    char* end = nullptr;
    const long n = std::strtol(w.c_str(), &end, 10);
    const pcside::CatalogueEntry* hit = nullptr;
    if (!w.empty() && *end == 0) {
      if (n >= 1 && n <= static_cast<long>(cat.size())) hit = &cat[static_cast<size_t>(n - 1)];
    } else {
      // The name as written first; else a name that differs only in case,
      // when the catalogue holds just one such.
      int alike = 0;
      for (const auto& e : cat) {
        if (e.name == w) {
          hit = &e;
          alike = 1;
          break;
        }
        if (strcasecmp(e.name.c_str(), w.c_str()) == 0 && alike++ == 0) hit = &e;
      }
      if (alike > 1) {
        std::fprintf(stderr, "vxupload: %s names more than one file; give its number\n", w.c_str());
        ok = false;
        continue;
      }
    }
    if (hit) {
      add(*hit);
    } else {
      std::fprintf(stderr, "vxupload: %s is not in the catalogue\n", w.c_str());
      ok = false;
    }
  }
  return ok;
}

void listCatalogue(const std::vector<pcside::CatalogueEntry>& cat) {
  for (const auto& e : cat) {
    std::string shown;
    for (unsigned char c : e.field) shown += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    std::printf("%4d  %s %9ld\n", e.number, shown.c_str(), e.size);
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  bool help = false;
  if (!parse(argc, argv, &o, &help)) {
    usage(stderr);
    return kUsage;
  }
  if (help) {
    usage(stdout);
    return kOk;
  }
  signal(SIGINT, onSignal);
  signal(SIGTERM, onSignal);
  signal(SIGHUP, onSignal);

  const bool fetching = o.all || !o.wanted.empty();
  TargetDir dir;
  std::string error;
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
  client.onNote = [](const std::string& note) {
    std::fprintf(stderr, "vxupload: %s\n", note.c_str());
  };
  std::fprintf(stderr, "vxupload: calling the logger on %s (up to %d s)\n", o.device.c_str(),
               o.waitSeconds);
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
  if (!fetching) {
    listCatalogue(cat);
    return kOk;
  }
  std::vector<const pcside::CatalogueEntry*> files;
  if (!resolve(o, cat, &files)) {
    listCatalogue(cat);
    return kUsage;
  }

  int result = kOk;
  Progress progress(stderr, isatty(STDERR_FILENO) == 1);
  for (const pcside::CatalogueEntry* e : files) {
    std::string why;
    const TargetDir::Check check = dir.check(e->name, o.force, &why);
    if (check != TargetDir::Check::Ok) {
      std::string shown;
      for (unsigned char c : e->field) shown += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
      std::fprintf(stderr, "vxupload: file %d \"%s\" not fetched: %s\n", e->number, shown.c_str(),
                   why.c_str());
      if (result == kOk) result = check == TargetDir::Check::Unsafe ? kUnsafeName : kExists;
      continue;
    }
    if (!dir.begin(e->name, &error)) {
      std::fprintf(stderr, "vxupload: %s\n", error.c_str());
      return kSystem;
    }
    bool writeOk = true;
    client.onData = [&](const uint8_t* b, size_t n) { writeOk = dir.write(b, n) && writeOk; };
    progress.begin(e->name, e->size, nowMs());
    client.fetch(e->number, nowMs());
    const bool ran = drive(
        client, tty, [&] { return client.phase() == Phase::Ready; },
        [&] { progress.update(client.fileReceived(), nowMs()); });
    const bool whole = ran && client.phase() == Phase::Ready;
    progress.end(whole, nowMs());
    if (!whole) {
      dir.abandon();
      if (g_interrupted) {
        std::fprintf(stderr, "vxupload: interrupted; %s not kept\n", e->name.c_str());
        return kInterrupted;
      }
      std::fprintf(stderr, "vxupload: %s: %s\n", e->name.c_str(),
                   ran ? client.failureText().c_str() : tty.error().c_str());
      return ran ? kTransfer : kSystem;
    }
    if (!dir.finish(e->size, o.force, &error)) {
      std::fprintf(stderr, "vxupload: %s: %s\n", e->name.c_str(), error.c_str());
      if (result == kOk) result = error.find("exists") != std::string::npos ? kExists : kSystem;
      continue;
    }
    std::printf("%s\n", e->name.c_str());
    std::fflush(stdout);
  }
  return result;
}
