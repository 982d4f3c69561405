// The page's server, on libmicrohttpd (Debian's libmicrohttpd12): a small,
// long-kept HTTP library of GNU that parses the requests, keeps each
// connection's memory within a limit, bounds the connections (in all and
// from one address) and times out idle ones, with one thread of epoll and
// suspended connections for the event streams, so that fifty pages cost
// no thread each. What it serves: the page and its script, style and icon
// (built into the program), the event stream of the survey log, and the
// background picture when there is one. Nothing a request says names a file.
#pragma once
#include <microhttpd.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "request.h"
#include "survey_log.h"

struct ServerConfig {
  std::string host = "127.0.0.1";
  int port = 8080;    // 0: a free one
  std::string token;  // asked for when not empty
};

class LiveServer {
 public:
  // The limits, for the manual page and the tests.
  static constexpr unsigned kConnections = 200;         // in all
  static constexpr unsigned kConnectionsFromOne = 100;  // from one address
  static constexpr unsigned kIdleSeconds = 30;          // a connection silent this long is closed
  static constexpr unsigned kStreams = 150;             // event streams open at once
  static constexpr size_t kConnectionMemory = 64 * 1024;
  static constexpr int kHeartbeatSeconds = 10;  // a comment on a quiet stream

  explicit LiveServer(SurveyLog& log);
  ~LiveServer();
  LiveServer(const LiveServer&) = delete;
  LiveServer& operator=(const LiveServer&) = delete;

  // Binds and starts serving; false with the reason.
  bool start(const ServerConfig& config, std::string* error);
  void stop();
  int port() const { return port_; }
  // Whether the address needs the token: any but 127.0.0.1, ::1 and localhost.
  static bool loopbackAddress(const std::string& host);

  // The background picture (PNG bytes; empty: none).
  void setBackground(const std::string& png);
  // The log grew, or began anew: suspended streams go on. Any thread.
  void changed();

  struct Stream;

 private:
  static MHD_Result access(void* cls, MHD_Connection* c, const char* url, const char* method,
                           const char* version, const char* upload, size_t* uploadSize,
                           void** state);
  MHD_Result answer(MHD_Connection* c, const char* url, const char* method);
  MHD_Result startStream(MHD_Connection* c, const Cursor& cursor);
  static ssize_t readStream(void* cls, uint64_t pos, char* buf, size_t max);
  static void endStream(void* cls);
  bool streamHasMore(const Stream& s) const;
  void heartbeats();

  SurveyLog& log_;
  MHD_Daemon* daemon_ = nullptr;
  int port_ = 0;
  RequestRules rules_;
  MHD_Response* page_ = nullptr;
  MHD_Response* script_ = nullptr;
  MHD_Response* style_ = nullptr;
  MHD_Response* icon_ = nullptr;
  MHD_Response* empty_[6] = {};  // 401, 403, 404, 405, 413, 503
  std::mutex backgroundMutex_;
  MHD_Response* background_ = nullptr;

  std::mutex streamsMutex_;
  std::set<Stream*> streams_;
  std::atomic<bool> stopping_{false};
  std::condition_variable beat_;
  std::thread heartbeat_;
};
