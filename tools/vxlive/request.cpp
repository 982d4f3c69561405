/*
 * Decides the answer to a request from its parts and the server's rules alone, with no state kept
 * between calls. The checks run in a fixed order, the token or the Host first, then method, body
 * and path, and the first that fails settles the status. An events request that passes them also
 * gets the cursor from its Last-Event-ID.
 */
#include "request.h"

#include "token.h"

namespace {

// Digits only: a sign, a space or an empty string fails, and *v is then left as it was.
bool decimal(std::string_view s, uint64_t* v) {
  if (s.empty() || s.size() > 19) return false;  // 19 digits never overflow 64 bits
  uint64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  *v = n;
  return true;
}

// Only the request's side is folded to lower case, so an entry of hosts with a capital in it
// matches nothing.
bool hostTaken(std::string_view host, const std::vector<std::string>& hosts) {
  if (hosts.empty()) return true;
  for (const std::string& h : hosts)
    if (host.size() == h.size()) {
      bool same = true;
      for (size_t i = 0; i < h.size() && same; ++i) {
        char c = host[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        same = c == h[i];
      }
      if (same) return true;
    }
  return false;
}

}  // namespace

bool parseCursor(std::string_view text, Cursor* c) {
  const size_t dash = text.find('-');
  if (dash == std::string_view::npos) return false;
  // Filled apart from *c, so that a failed parse leaves the caller's cursor alone. "17-42" gives
  // generation 17, index 42; "17-4-2" fails at the second dash.
  Cursor k;
  if (!decimal(text.substr(0, dash), &k.generation) || !decimal(text.substr(dash + 1), &k.index))
    return false;
  k.given = true;
  *c = k;
  return true;
}

Decision decideRequest(const RequestView& r, const RequestRules& rules) {
  Decision d;
  if (rules.tokenRequired) {
    // Both are looked at whatever the first says, so that the time taken
    // does not tell which was tried.
    const bool byQuery = tokensEqual(r.queryToken, rules.token);
    const bool byCookie = tokensEqual(r.cookieToken, rules.token);
    if (!byQuery && !byCookie) {
      d.status = 401;
      return d;
    }
    d.setCookie = byQuery && !byCookie;  // kept for an answer that serves
  } else if (!hostTaken(r.host, rules.hosts)) {
    d.status = 403;
    return d;
  }
  if (r.method == "HEAD") {
    d.head = true;
  } else if (r.method != "GET") {
    d.status = 405;
    d.setCookie = false;
    return d;
  }
  if (r.hasBody) {
    d.status = 413;
    d.setCookie = false;
    return d;
  }
  const std::string_view p = r.path;
  if (p == "/" || p == "/index.html")
    d.route = Route::Page;
  else if (p == "/app.js")
    d.route = Route::Script;
  else if (p == "/style.css")
    d.route = Route::Style;
  else if (p == "/icon.svg" || p == "/favicon.ico")
    d.route = Route::Icon;
  else if (p == "/events")
    d.route = Route::Events;
  else if (p == "/background.png" && rules.background)
    d.route = Route::Background;
  else {
    d.setCookie = false;
    return d;  // 404
  }
  // An id that does not parse is no error: given stays false and the answer is still 200.
  if (d.route == Route::Events && !r.lastEventId.empty()) parseCursor(r.lastEventId, &d.cursor);
  d.status = 200;
  return d;
}
