// vxlive: a live map of the survey in a browser, served from the data files
// of the field logger as they grow.
#include <ifaddrs.h>
#include <netdb.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "background.h"
#include "http_server.h"
#include "live_options.h"
#include "survey_follow.h"
#include "token.h"

namespace {

// The addresses to open: the one served, or for a wildcard address each
// address of this machine's interfaces (a phone on the laptop's network
// opens one of those).
std::vector<std::string> addressesToOpen(const std::string& host, int port,
                                         const std::string& token) {
  // With port 8080 this is ":8080/", and with a token ":8080/?token=" and the token after it.
  const std::string tail =
      ":" + std::to_string(port) + "/" + (token.empty() ? "" : "?token=" + token);
  std::vector<std::string> out;
  if (host == "0.0.0.0" || host == "::") {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
      for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || (a->ifa_addr->sa_family != AF_INET &&
                             (host != "::" || a->ifa_addr->sa_family != AF_INET6)))
          continue;
        char name[NI_MAXHOST];
        const socklen_t len =
            a->ifa_addr->sa_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
        // NI_NUMERICHOST gives the address in digits, without a name lookup that could stall the
        // start.
        if (::getnameinfo(a->ifa_addr, len, name, sizeof name, nullptr, 0, NI_NUMERICHOST) != 0)
          continue;
        const std::string n = name;
        if (n.find('%') != std::string::npos) continue;  // link-local, scoped
        out.push_back("http://" + (n.find(':') != std::string::npos ? "[" + n + "]" : n) + tail);
      }
      ::freeifaddrs(list);
    }
  }
  // Reached for a plain host, and also for a wildcard when the interfaces gave nothing; the
  // wildcard itself is then printed.
  if (out.empty())
    out.push_back("http://" + (host.find(':') != std::string::npos ? "[" + host + "]" : host) +
                  tail);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  LiveOptions o;
  std::string error;
  switch (parseLiveOptions(argc, argv, o, &error)) {
    case LiveParsed::Help:
      std::fputs(liveUsageText().c_str(), stdout);
      // The flush shows whether the text was really written, so a full disk or closed output gives
      // status 1.
      return std::fflush(stdout) == 0 ? 0 : 1;
    case LiveParsed::Version:
      std::fputs(liveVersionText(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case LiveParsed::Bad:
      std::fprintf(stderr, "vxlive: %s\nTry 'vxlive --help' for more information.\n",
                   error.c_str());
      return 2;
    case LiveParsed::Run:
      break;
  }
  LiveSystem asked;
  // A trial run with no fixes, so that an unusable --crs ends with status 2 before anything is
  // opened. The system it yields is not used further on.
  if (!chooseLiveSystem(o.crs, FixExtent(), &asked, &error)) {
    std::fprintf(stderr, "vxlive: --crs: %s\n", error.c_str());
    return 2;
  }
  struct stat st {};
  if (::stat(o.dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "vxlive: %s: %s\n", o.dir.c_str(),
                 errno ? std::strerror(errno) : "not a folder");
    return 1;
  }

  // Ctrl+C, SIGTERM and SIGHUP end the program through its own loop.
  sigset_t stopping;
  sigemptyset(&stopping);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stopping, s);
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);  // before any thread starts
  ::signal(SIGPIPE, SIG_IGN);
  // A signalfd reports signals that are blocked, and threads inherit the mask of the thread that
  // starts them. With the mask set first, Ctrl+C waits for this descriptor instead of killing the
  // process.
  const int stopFd = ::signalfd(-1, &stopping, SFD_CLOEXEC);

  ServerConfig config;
  config.host = o.host;
  config.port = o.port;
  if (!LiveServer::loopbackAddress(o.host)) {
    config.token = makeToken();
    // An empty token tells the server to ask for none, so a failure here has to stop the program
    // rather than open the map to the network.
    if (config.token.empty()) {
      std::fprintf(stderr, "vxlive: no random bytes for the token: %s\n", std::strerror(errno));
      return 1;
    }
  }

  // Locals are destroyed in reverse order: the log outlives the server and the follower, which
  // both refer to it.
  SurveyLog log;
  LiveServer server(log);
  log.setListener([&server] { server.changed(); });
  Background background(o.background, argv[0]);
  if (!o.background.empty() && !background.readable(&error)) {
    std::fprintf(stderr, "vxlive: %s\n", error.c_str());
    return 1;
  }
  SurveyFollower follower(o, log);
  follower.onSystem = [&](const LiveSystem& system) {
    if (o.background.empty()) return;
    std::string why, box;
    if (background.place(system, &box, &why)) {
      // The picture is in the server before the log entry announces it, so a page that reacts to
      // the entry finds the new one. In the other branch an empty string removes an earlier
      // picture, and the note says why.
      server.setBackground(background.png());
      SurveyLog::Batch batch(log);
      Entry e;
      e.kind = EntryKind::Background;
      e.text = batch.text(box);
      batch.add(e);
    } else {
      server.setBackground(std::string());
      SurveyLog::Batch batch(log);
      Entry note;
      note.kind = EntryKind::Note;
      note.text = batch.text(o.background + ": " + why);
      batch.add(note);
    }
  };
  if (!follower.start(&error)) {
    std::fprintf(stderr, "vxlive: %s\n", error.c_str());
    return 1;
  }
  // Started after the follower, so a follower that fails leaves no port open. The port to print is
  // known from here on, as port 0 is replaced by a real one.
  if (!server.start(config, &error)) {
    std::fprintf(stderr, "vxlive: %s\n", error.c_str());
    return 1;
  }
  const size_t files = follower.paths().size();
  std::printf("vxlive: following %zu data file%s in %s; open the map at:\n", files,
              files == 1 ? "" : "s", o.dir.c_str());
  for (const std::string& a : addressesToOpen(o.host, server.port(), config.token))
    std::printf("  %s\n", a.c_str());
  // Output to a pipe is buffered in full, and the next call blocks until the program is to stop;
  // without the flush the address would show up too late.
  std::fflush(stdout);

  follower.run(stopFd);
  server.stop();
  return 0;
}
