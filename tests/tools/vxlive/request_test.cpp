// What vxlive answers: the token beyond the loopback (401 and nothing else
// without it, whatever else the request says), the Host header on the
// loopback, read-only methods, no bodies, its own few paths, the cursor of a
// stream that reconnects; and the token itself.
#include "request.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "token.h"

namespace {

RequestRules loopback() {
  RequestRules r;
  r.hosts = {"127.0.0.1:8080", "localhost:8080", "[::1]:8080"};
  r.cookieName = "vxlive_8080";
  return r;
}

// No hosts are listed: once a token is required, the Host header no longer decides, and a request
// with Host "anything" is served below when its token is right.
RequestRules guarded() {
  RequestRules r;
  r.tokenRequired = true;
  r.token = "0123456789abcdef0123456789abcdef";
  r.cookieName = "vxlive_8080";
  return r;
}

// Body, tokens and last event id stay at their defaults, so a test sets only what it is about.
RequestView get(const char* path, const char* host = "127.0.0.1:8080") {
  RequestView v;
  v.method = "GET";
  v.path = path;
  v.host = host;
  return v;
}

// The rows also fix what is compared how: LOCALHOST is accepted, so the Host is matched without
// regard to case, while the method "get" is refused with 405. POST with a body gives 405 and not
// 413, so the method is judged before the body.
TEST(Request, OnTheLoopbackItServesItsOwnPathsToRequestsThatNameIt) {
  const RequestRules rules = loopback();
  struct Case {
    const char* method;
    const char* path;
    const char* host;
    bool body;
    int status;
    Route route;
  } cases[] = {
      {"GET", "/", "127.0.0.1:8080", false, 200, Route::Page},
      {"GET", "/index.html", "LOCALHOST:8080", false, 200, Route::Page},
      {"HEAD", "/app.js", "[::1]:8080", false, 200, Route::Script},
      {"GET", "/style.css", "localhost:8080", false, 200, Route::Style},
      {"GET", "/events", "127.0.0.1:8080", false, 200, Route::Events},
      {"GET", "/icon.svg", "127.0.0.1:8080", false, 200, Route::Icon},
      {"GET", "/background.png", "127.0.0.1:8080", false, 404, Route::None},  // none set
      {"GET", "/../../etc/passwd", "127.0.0.1:8080", false, 404, Route::None},
      {"GET", "/010300A.R57", "127.0.0.1:8080", false, 404, Route::None},
      {"GET", "", "127.0.0.1:8080", false, 404, Route::None},
      {"GET", "/", "evil.example:8080", false, 403, Route::None},  // DNS rebinding
      {"GET", "/", "127.0.0.1:8081", false, 403, Route::None},
      {"GET", "/", "", false, 403, Route::None},
      {"POST", "/", "127.0.0.1:8080", true, 405, Route::None},
      {"PUT", "/events", "127.0.0.1:8080", false, 405, Route::None},
      {"DELETE", "/", "127.0.0.1:8080", false, 405, Route::None},
      {"get", "/", "127.0.0.1:8080", false, 405, Route::None},
      {"GET", "/", "127.0.0.1:8080", true, 413, Route::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path + " Host: " + c.host);
    RequestView v = get(c.path, c.host);
    v.method = c.method;
    v.hasBody = c.body;
    const Decision d = decideRequest(v, rules);
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.route, c.route);
    EXPECT_FALSE(d.setCookie);
  }
  // The same path gave 404 in the table; only the background flag differs, so the route exists
  // just when a picture is set.
  RequestRules withPicture = rules;
  withPicture.background = true;
  EXPECT_EQ(decideRequest(get("/background.png"), withPicture).route, Route::Background);
}

// The token is judged before path, method and body: an unknown path, a POST or a body would
// otherwise give 404, 405 or 413, and that answer would tell a caller without the token something.
TEST(Request, BeyondTheLoopbackNothingButTheTokenOpensIt) {
  const RequestRules rules = guarded();
  // The wrong tokens are none, one with its last digit changed, one a digit too long and one that
  // is only the first half.
  for (const char* path : {"/", "/app.js", "/events", "/nothing", "/background.png"})
    for (const char* method : {"GET", "HEAD", "POST"})
      for (const char* token : {"", "0123456789abcdef0123456789abcdee",
                                "0123456789abcdef0123456789abcdef0", "0123456789abcdef"}) {
        SCOPED_TRACE(std::string(method) + " " + path + " token " + token);
        RequestView v = get(path, "192.168.1.5:8080");
        v.method = method;
        v.queryToken = token;
        // The same wrong token in both places, so that neither of them lets it through.
        v.cookieToken = token;
        v.hasBody = true;
        EXPECT_EQ(decideRequest(v, rules).status, 401);
      }
  // The token in the address: served, and kept in a cookie for the page's
  // own requests; in the cookie: served.
  RequestView v = get("/", "192.168.1.5:8080");
  v.queryToken = rules.token;
  Decision d = decideRequest(v, rules);
  EXPECT_EQ(d.status, 200);
  EXPECT_TRUE(d.setCookie);
  // A new view drops the query token, so the cookie alone opens this request, and a token that
  // came by cookie is not set again.
  v = get("/events", "anything");
  v.cookieToken = rules.token;
  d = decideRequest(v, rules);
  EXPECT_EQ(d.status, 200);
  EXPECT_EQ(d.route, Route::Events);
  EXPECT_FALSE(d.setCookie);
  // With the token, the other rules hold as on the loopback, and an answer
  // that serves nothing sets no cookie.
  v.method = "POST";
  // The view still carries the cookie token, hence 405 and not 401.
  EXPECT_EQ(decideRequest(v, rules).status, 405);
  // One request fails by its path, the other by its method. Both bring the token in the query, the
  // case that sets a cookie when the answer is 200.
  for (const char* path : {"/nothing", "/"}) {
    RequestView q = get(path, "192.168.1.5:8080");
    q.queryToken = rules.token;
    q.method = std::string_view(path) == "/" ? "PUT" : "GET";
    d = decideRequest(q, rules);
    EXPECT_NE(d.status, 200);
    EXPECT_FALSE(d.setCookie) << path;
  }
}

// The id is generation, dash, index, both plain decimal digits. The limit is on the digits:
// 18446744073709551615 would still fit 64 bits but has 20 of them, while the 19 digits of
// 9999999999999999999 are taken.
TEST(Request, AStreamGoesOnFromTheCursorItWasLastTold) {
  RequestView v = get("/events");
  struct Case {
    const char* id;
    bool given;
    uint64_t generation, index;
  } cases[] = {
      {"3-120", true, 3, 120},
      {"0-0", true, 0, 0},
      {"18446744073709551615-1", false, 0, 0},  // 20 digits: refused, not wrapped
      {"9999999999999999999-1", true, 9999999999999999999ull, 1},
      {"3-", false, 0, 0},
      {"-3", false, 0, 0},
      {"3-1-2", false, 0, 0},
      {"3 -1", false, 0, 0},
      {"+3-1", false, 0, 0},
      {"", false, 0, 0},
      {"abc", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    v.lastEventId = c.id;
    const Decision d = decideRequest(v, loopback());
    EXPECT_EQ(d.status, 200);  // a bad cursor starts the stream from its beginning
    // The given flag tells "0-0", a real cursor, from a refused id, which leaves zeros too.
    EXPECT_EQ(d.cursor.given, c.given);
    EXPECT_EQ(d.cursor.generation, c.generation);
    EXPECT_EQ(d.cursor.index, c.index);
  }
}

TEST(Token, RandomHexOfItsLengthComparedWhole) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    const std::string t = makeToken();
    ASSERT_EQ(t.size(), 32u);
    EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos);
    seen.insert(t);
  }
  // A set keeps equal strings once, so 20 entries mean no token came twice; with 32 hex digits
  // chance alone would practically never repeat one.
  EXPECT_EQ(seen.size(), 20u);
  const std::string t = "0123456789abcdef0123456789abcdef";
  EXPECT_TRUE(tokensEqual(t, t));
  EXPECT_FALSE(tokensEqual("", t));
  EXPECT_FALSE(tokensEqual(t.substr(0, 31), t));
  EXPECT_FALSE(tokensEqual(t + "0", t));
  // A difference in the first digit, then one in the last, so a comparison that skips either end
  // fails here.
  EXPECT_FALSE(tokensEqual("1" + t.substr(1), t));
  EXPECT_FALSE(tokensEqual(t.substr(0, 31) + "0", t));
  // The length 17 keeps the zero byte in the string: 16 digits, the zero and 15 more make 32,
  // equal to t except at index 16. A comparison that stops at a zero byte would take them for the
  // same.
  EXPECT_FALSE(tokensEqual(std::string("0123456789abcdef\0", 17) + "123456789abcdef", t));
  EXPECT_FALSE(tokensEqual("", ""));  // no token opens nothing
}

}  // namespace
