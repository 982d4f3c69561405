// What vxlive answers to a request, as a plain function of the request's
// parts (method, path, Host header, token, cookie, Last-Event-ID) and the
// server's rules: the only parsing of outside input that is vxlive's own
// (libmicrohttpd parses the HTTP), kept apart so that it can be fuzzed.
//
// Bound beyond the loopback, every request must carry the token (in the
// query or in the cookie that the page's answer sets): without it the answer
// is 401 and nothing else. On the loopback the Host header must name the
// loopback, so that a web page whose name was pointed at 127.0.0.1 (DNS
// rebinding) cannot read the survey through the visitor's browser.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RequestRules {
  bool tokenRequired = false;
  std::string token;
  std::string cookieName;          // the cookie that carries the token ("vxlive_8080")
  std::vector<std::string> hosts;  // Host headers taken on the loopback; empty: any
  bool background = false;         // a background picture is served
};

struct RequestView {
  std::string_view method, path, host;
  std::string_view queryToken, cookieToken;  // empty when absent
  std::string_view lastEventId;
  bool hasBody = false;  // Content-Length above 0 or a Transfer-Encoding
};

enum class Route { None, Page, Script, Style, Icon, Events, Background };

// Where an event stream starts: the survey's generation and the index of the
// next entry. A cursor of another generation starts the stream anew.
struct Cursor {
  uint64_t generation = 0;
  uint64_t index = 0;
  bool given = false;
};

struct Decision {
  int status = 404;
  Route route = Route::None;
  bool head = false;       // HEAD: the headers only
  bool setCookie = false;  // the token came in the query: keep it in a cookie
  Cursor cursor;           // for Events
};

Decision decideRequest(const RequestView& r, const RequestRules& rules);

// "GENERATION-INDEX", both decimal; false for anything else.
bool parseCursor(std::string_view text, Cursor* c);
