/*
 * Serves the map page, its assets, the background picture and an event stream of the survey log
 * through libmicrohttpd (MHD). access() hands each request to answer(), which lets decideRequest()
 * judge it and then queues a response; a request for events gets a Stream that readStream() feeds
 * from the log. A stream with nothing to send is suspended, and changed(), the heartbeat thread or
 * stop() resumes it. streamsMutex_ guards the set of streams and their suspended flags,
 * backgroundMutex_ the picture's response.
 */
#include "http_server.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "event_encode.h"
#include "page_assets.h"

// One open event stream, made by startStream() and deleted by endStream(). The message and its
// send position belong to readStream(); other threads touch only suspended and beat.
struct LiveServer::Stream {
  LiveServer* server = nullptr;
  MHD_Connection* connection = nullptr;
  Cursor cursor;
  bool started = false;   // told the reset of the cursor's generation
  bool caughtUp = false;  // told that the stream has reached the log's end
  std::string pending;    // a message being sent
  size_t sent = 0;
  bool suspended = false;         // under streamsMutex_
  // Atomic because readStream() clears it without holding streamsMutex_.
  std::atomic<bool> beat{false};  // a heartbeat is due
};

namespace {

// A message may be larger than one block: 48 KiB goes out in at least three calls of readStream()
// when each takes 16 KiB at most.
constexpr size_t kMessageBudget = 48 * 1024;  // a message of entries, about
constexpr size_t kStreamBlock = 16 * 1024;    // what MHD asks of a stream at once

// The browser loads only what this server itself delivers, so an inline script or style, or an
// image given as a data URL, would not work in the page.
const char kPolicy[] =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src "
    "'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// The page's address can carry the token, so no referrer is sent; no-store keeps survey data out
// of caches.
void commonHeaders(MHD_Response* r) {
  MHD_add_response_header(r, "Cache-Control", "no-store");
  MHD_add_response_header(r, "X-Content-Type-Options", "nosniff");
  MHD_add_response_header(r, "Referrer-Policy", "no-referrer");
}

// The bytes are not copied, so they must outlive the response. A "text/" type gets the charset
// added; an image type stays as it is.
MHD_Response* assetResponse(const PageAsset& a) {
  MHD_Response* r = MHD_create_response_from_buffer(a.size, const_cast<unsigned char*>(a.data),
                                                    MHD_RESPMEM_PERSISTENT);
  const std::string type =
      std::string(a.type) + (std::strncmp(a.type, "text/", 5) == 0 ? "; charset=utf-8" : "");
  MHD_add_response_header(r, "Content-Type", type.c_str());
  MHD_add_response_header(r, "Content-Security-Policy", kPolicy);
  commonHeaders(r);
  return r;
}

MHD_Response* emptyResponse() {
  return MHD_create_response_from_buffer(0, const_cast<char*>(""), MHD_RESPMEM_PERSISTENT);
}

// Gives "" for a missing value, so callers need no null check but cannot tell missing from empty.
const char* header(MHD_Connection* c, MHD_ValueKind kind, const char* name) {
  const char* v = MHD_lookup_connection_value(c, kind, name);
  return v ? v : "";
}

}  // namespace

LiveServer::LiveServer(SurveyLog& log) : log_(log) {}

// stop() comes first, so that the daemon no longer uses the responses when they are released.
LiveServer::~LiveServer() {
  stop();
  for (MHD_Response* r : {page_, script_, style_, icon_, background_})
    if (r) MHD_destroy_response(r);
  for (MHD_Response* r : empty_)
    if (r) MHD_destroy_response(r);
}

bool LiveServer::loopbackAddress(const std::string& host) {
  return host == "127.0.0.1" || host == "::1" || host == "localhost";
}

// Sets up socket, rules and responses before the daemon starts, because requests can arrive on its
// thread at once. The heartbeat thread starts last, when there is a daemon whose connections it
// can resume.
bool LiveServer::start(const ServerConfig& config, std::string* error) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const int gai = ::getaddrinfo(config.host.c_str(), nullptr, &hints, &found);
  if (gai != 0 || !found) {
    *error = "--listen: " + config.host + ": " + ::gai_strerror(gai);
    return false;
  }
  sockaddr_storage address{};
  // Only the first address found is used, copied because the list is freed before the bind.
  std::memcpy(&address, found->ai_addr, found->ai_addrlen);
  const bool v6 = found->ai_family == AF_INET6;
  ::freeaddrinfo(found);
  if (v6)
    reinterpret_cast<sockaddr_in6*>(&address)->sin6_port =
        htons(static_cast<uint16_t>(config.port));
  else
    reinterpret_cast<sockaddr_in*>(&address)->sin_port = htons(static_cast<uint16_t>(config.port));

  // The socket is bound here, so that its port (a free one for port 0) is
  // known, and every rule with it set, before the first request can come.
  const int listener = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  // SO_REUSEADDR lets a restarted server take its port again while old connections linger in
  // TIME_WAIT.
  if (listener < 0 || ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
      ::bind(listener, reinterpret_cast<sockaddr*>(&address),
             v6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in)) != 0 ||
      ::listen(listener, 64) != 0) {
    *error = "cannot serve on " + config.host + ":" + std::to_string(config.port) + ": " +
             std::strerror(errno);
    if (listener >= 0) ::close(listener);
    return false;
  }
  // For port 0 the system has chosen a port by now; the cookie name and the host list below need
  // the real number.
  socklen_t len = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &len);
  port_ = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                   : reinterpret_cast<sockaddr_in*>(&address)->sin_port);

  rules_ = RequestRules();
  rules_.tokenRequired = !config.token.empty();
  rules_.token = config.token;
  rules_.background = true;  // its path is known; answered 404 while there is no picture
  // Browsers do not keep cookies apart by port, so the port goes into the name: two servers on one
  // machine, say on 8080 and 8081, keep separate cookies.
  rules_.cookieName = "vxlive_" + std::to_string(port_);
  if (!rules_.tokenRequired) {
    // On the loopback, only requests that name it (a page elsewhere that
    // points its own name at this machine is refused).
    const std::string p = ":" + std::to_string(port_);
    rules_.hosts = {"127.0.0.1" + p, "localhost" + p, "[::1]" + p};
    // Browsers leave the default port out of the Host header.
    if (port_ == 80) rules_.hosts.insert(rules_.hosts.end(), {"127.0.0.1", "localhost", "[::1]"});
  }
  page_ = assetResponse(kPageHtml);
  script_ = assetResponse(kPageScript);
  style_ = assetResponse(kPageStyle);
  icon_ = assetResponse(kPageIcon);
  // Bodiless responses, used by index: 0 for 401, 1 for 403, 2 for 404, 3 for 405, 4 for 413 and 5
  // for 503. The status is given when one is queued, not stored in it.
  for (MHD_Response*& r : empty_) {
    r = emptyResponse();
  }
  MHD_add_response_header(empty_[3], "Allow", "GET, HEAD");

  const unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL |
                         MHD_ALLOW_SUSPEND_RESUME | (v6 ? MHD_USE_IPv6 : 0);
  daemon_ = MHD_start_daemon(
      flags, static_cast<uint16_t>(port_), nullptr, nullptr, &LiveServer::access, this,
      MHD_OPTION_LISTEN_SOCKET, listener, MHD_OPTION_CONNECTION_LIMIT, kConnections,
      MHD_OPTION_PER_IP_CONNECTION_LIMIT, kConnectionsFromOne, MHD_OPTION_CONNECTION_TIMEOUT,
      kIdleSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory, MHD_OPTION_END);
  if (!daemon_) {
    *error = "cannot serve on " + config.host + ":" + std::to_string(port_) + ": " +
             std::strerror(errno ? errno : EINVAL);
    ::close(listener);
    return false;
  }
  heartbeat_ = std::thread([this] { heartbeats(); });
  return true;
}

// Does nothing when the server never started or has already stopped. stopping_ stays set
// afterwards, so the object serves for one run only.
void LiveServer::stop() {
  if (!daemon_) return;
  // Set before the lock is taken: a stream that checks it under the lock either is already
  // suspended and gets resumed below, or sees the flag and ends. MHD needs every suspended
  // connection resumed before the daemon stops.
  stopping_ = true;
  {
    std::lock_guard<std::mutex> lock(streamsMutex_);
    for (Stream* s : streams_)
      if (s->suspended) {
        s->suspended = false;
        MHD_resume_connection(s->connection);
      }
    beat_.notify_all();
  }
  // Joined before the daemon goes, since the thread resumes its connections. Both calls run
  // without streamsMutex_, which heartbeats() and endStream() take themselves.
  if (heartbeat_.joinable()) heartbeat_.join();
  MHD_stop_daemon(daemon_);
  daemon_ = nullptr;
}

// An empty string removes the picture, and its path then answers 404. The bytes are copied, so the
// caller may drop them after the call.
void LiveServer::setBackground(const std::string& png) {
  MHD_Response* r = nullptr;
  if (!png.empty()) {
    r = MHD_create_response_from_buffer(png.size(), const_cast<char*>(png.data()),
                                        MHD_RESPMEM_MUST_COPY);
    MHD_add_response_header(r, "Content-Type", "image/png");
    commonHeaders(r);
  }
  std::lock_guard<std::mutex> lock(backgroundMutex_);
  // Gives up only this object's reference; a connection still sending the old picture holds its
  // own.
  if (background_) MHD_destroy_response(background_);
  background_ = r;
}

// To be called after the log has grown or started anew. Because readStream() reads the log while
// holding streamsMutex_, the caller must not hold a lock that log_.read() would wait for.
void LiveServer::changed() {
  std::lock_guard<std::mutex> lock(streamsMutex_);
  for (Stream* s : streams_)
    if (s->suspended) {
      s->suspended = false;
      MHD_resume_connection(s->connection);
    }
}

void LiveServer::heartbeats() {
  std::unique_lock<std::mutex> lock(streamsMutex_);
  while (!stopping_) {
    // The lock is released while waiting, so streams can come, go and suspend between beats.
    beat_.wait_for(lock, std::chrono::seconds(kHeartbeatSeconds));
    if (stopping_) break;
    for (Stream* s : streams_) {
      // Set on running streams too; one that is busy sending uses it when it next runs out of
      // entries.
      s->beat = true;
      if (s->suspended) {
        s->suspended = false;
        MHD_resume_connection(s->connection);
      }
    }
  }
}

MHD_Result LiveServer::access(void* cls, MHD_Connection* c, const char* url, const char* method,
                              const char*, const char*, size_t* uploadSize, void** state) {
  auto* self = static_cast<LiveServer*>(cls);
  // MHD calls this several times for one request and keeps *state between the calls; non-null
  // marks a request already answered.
  if (*state == nullptr) {
    // The first call, after the headers: answered at once, whatever body
    // may follow (none is ever read).
    *state = self;
    return self->answer(c, url, method);
  }
  *uploadSize = 0;  // a body after an answer is dropped
  return MHD_YES;
}

// Runs on MHD's thread. The status of the decision is dealt with first; only a 200 goes on to the
// route.
MHD_Result LiveServer::answer(MHD_Connection* c, const char* url, const char* method) {
  RequestView r;
  r.method = method;
  r.path = url;
  r.host = header(c, MHD_HEADER_KIND, "Host");
  r.queryToken = header(c, MHD_GET_ARGUMENT_KIND, "token");
  r.cookieToken = rules_.tokenRequired ? header(c, MHD_COOKIE_KIND, rules_.cookieName.c_str()) : "";
  r.lastEventId = header(c, MHD_HEADER_KIND, "Last-Event-ID");
  const std::string length = header(c, MHD_HEADER_KIND, "Content-Length");
  // A length made only of zeros counts as no body: "0" and "00" pass, "12" does not. A request
  // with Transfer-Encoding counts as having one whatever its length.
  r.hasBody = (!length.empty() && length.find_first_not_of('0') != std::string::npos) ||
              *header(c, MHD_HEADER_KIND, "Transfer-Encoding");
  const Decision d = decideRequest(r, rules_);
  switch (d.status) {
    case 401:
      return MHD_queue_response(c, 401, empty_[0]);
    case 403:
      return MHD_queue_response(c, 403, empty_[1]);
    case 405:
      return MHD_queue_response(c, 405, empty_[3]);
    case 413:
      return MHD_queue_response(c, 413, empty_[4]);
    case 200:
      break;
    default:
      return MHD_queue_response(c, 404, empty_[2]);
  }
  switch (d.route) {
    case Route::Page: {
      if (!d.setCookie) return MHD_queue_response(c, 200, page_);
      // The token came in the address: a cookie keeps it for the page's
      // own requests (its script, style and event stream).
      MHD_Response* p = assetResponse(kPageHtml);
      // A response of its own is made for this, as the shared page_ would hand the cookie to every
      // visitor.
      const std::string cookie =
          rules_.cookieName + "=" + rules_.token + "; Path=/; HttpOnly; SameSite=Strict";
      MHD_add_response_header(p, "Set-Cookie", cookie.c_str());
      const MHD_Result res = MHD_queue_response(c, 200, p);
      // Queuing took a reference, so this drops only ours and the response lives until it is sent.
      MHD_destroy_response(p);
      return res;
    }
    case Route::Script:
      return MHD_queue_response(c, 200, script_);
    case Route::Style:
      return MHD_queue_response(c, 200, style_);
    case Route::Icon:
      return MHD_queue_response(c, 200, icon_);
    case Route::Background: {
      // Held until the response is queued, so that setBackground() cannot release it in between.
      std::lock_guard<std::mutex> lock(backgroundMutex_);
      return MHD_queue_response(c, background_ ? 200 : 404, background_ ? background_ : empty_[2]);
    }
    case Route::Events:
      // A HEAD request gets no Stream and takes none of the places counted in startStream().
      if (d.head) return MHD_queue_response(c, 200, empty_[2]);
      return startStream(c, d.cursor);
    case Route::None:
      break;
  }
  return MHD_queue_response(c, 404, empty_[2]);
}

MHD_Result LiveServer::startStream(MHD_Connection* c, const Cursor& cursor) {
  auto* s = new Stream;
  s->server = this;
  s->connection = c;
  s->cursor = cursor;
  // A page that comes back with a cursor is not sent the reset again, unless the generation has
  // changed since.
  s->started = cursor.given;
  {
    std::lock_guard<std::mutex> lock(streamsMutex_);
    // Checked under the same lock as the insertion, so the limit holds and no stream joins once
    // stop() has gone through the set.
    if (streams_.size() >= kStreams || stopping_) {
      delete s;
      return MHD_queue_response(c, 503, empty_[5]);
    }
    streams_.insert(s);
  }
  MHD_Response* r = MHD_create_response_from_callback(
      MHD_SIZE_UNKNOWN, kStreamBlock, &LiveServer::readStream, s, &LiveServer::endStream);
  MHD_add_response_header(r, "Content-Type", "text/event-stream");
  // Asks a proxy such as nginx not to buffer, which would hold events back.
  MHD_add_response_header(r, "X-Accel-Buffering", "no");
  commonHeaders(r);
  const MHD_Result res = MHD_queue_response(c, 200, r);
  // From here the connection alone keeps the response. When the last reference goes, MHD calls
  // endStream(), also when the queuing failed, so s must not be deleted here.
  MHD_destroy_response(r);
  return res;
}

// The same tests readStream() uses to build a message; a new generation counts as more even when
// its log is empty.
bool LiveServer::streamHasMore(const Stream& s) const {
  return log_.read([&](const SurveyLog::View& v) {
    return !s.started || s.cursor.generation != v.generation || s.cursor.index < v.entries.size();
  });
}

// MHD asks here for the next bytes. A message is built only when the one before is fully sent,
// then copied out in pieces; with nothing to tell, the connection is suspended and 0 returned.
ssize_t LiveServer::readStream(void* cls, uint64_t, char* buf, size_t max) {
  auto* s = static_cast<Stream*>(cls);
  LiveServer& server = *s->server;
  if (server.stopping_) return MHD_CONTENT_READER_END_OF_STREAM;
  while (s->sent == s->pending.size()) {
    s->pending.clear();
    s->sent = 0;
    server.log_.read([&](const SurveyLog::View& v) {
      // After a generation change the old index means nothing, so the stream starts again from the
      // first entry with a reset.
      const bool fresh = !s->started || s->cursor.generation != v.generation;
      if (fresh) {
        // How long the browser waits before it connects again.
        s->pending = "retry: 1000\n";
        s->cursor.generation = v.generation;
        s->cursor.index = 0;
        s->started = true;
      }
      if (fresh) s->caughtUp = false;
      s->cursor.index = encodeMessage(v, s->cursor.index, fresh, kMessageBudget, s->pending);
      if (!s->caughtUp && s->cursor.index == v.entries.size()) {
        // Everything so far is told: the page may say it has the survey.
        s->caughtUp = true;
        // Carries no id, so the browser keeps the cursor of the last real message for its next
        // connection.
        s->pending += "data: [[\"caught\"]]\n\n";
      }
      return 0;
    });
    // A line starting with a colon is a comment that the browser ignores. The flag is cleared only
    // when there is no message, so a beat that falls due during a busy time is kept for later.
    if (s->pending.empty() && s->beat.exchange(false)) s->pending = ":\n\n";
    if (!s->pending.empty()) break;
    std::lock_guard<std::mutex> lock(server.streamsMutex_);
    // Looked at again under the lock that changed() takes: nothing added
    // since is missed.
    if (server.stopping_) return MHD_CONTENT_READER_END_OF_STREAM;
    // Goes round again with pending still empty, so the loop condition holds and the log is read
    // afresh.
    if (server.streamHasMore(*s) || s->beat) continue;
    // Flag and suspension change under one lock, so no other thread can resume the connection
    // before it is suspended.
    s->suspended = true;
    MHD_suspend_connection(s->connection);
    return 0;
  }
  const size_t n = std::min(max, s->pending.size() - s->sent);
  std::memcpy(buf, s->pending.data() + s->sent, n);
  s->sent += n;
  return static_cast<ssize_t>(n);
}

// Called by MHD when the response is released. The stream leaves the set under the lock before it
// is deleted, so changed() and heartbeats() never meet a freed one.
void LiveServer::endStream(void* cls) {
  auto* s = static_cast<Stream*>(cls);
  {
    std::lock_guard<std::mutex> lock(s->server->streamsMutex_);
    s->server->streams_.erase(s);
  }
  delete s;
}
