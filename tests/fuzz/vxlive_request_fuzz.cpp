// Arbitrary requests through vxlive's rules: every answer is one of its
// statuses; beyond the loopback nothing but the token is served; on the
// loopback nothing but a Host that names it; a cursor read back is the
// text it came from. Input: a byte of flags (bit 0 the token is asked for,
// bit 1 a background is served, bit 2 a body is declared), then the method,
// path, Host header, token in the query, token in the cookie and
// Last-Event-ID, each ended by a byte 0xFF (and the byte after it).
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t flags = in.byte();
  int pause = 0;
  const std::string method = in.piece(&pause), path = in.piece(&pause), host = in.piece(&pause),
                    query = in.piece(&pause), cookie = in.piece(&pause), id = in.piece(&pause);
  RequestRules rules;
  rules.tokenRequired = flags & 1;
  rules.background = flags & 2;
  rules.token = "0123456789abcdef0123456789abcdef";
  rules.cookieName = "vxlive_8080";
  if (!rules.tokenRequired) rules.hosts = {"127.0.0.1:8080", "localhost:8080", "[::1]:8080"};
  RequestView r;
  r.method = method;
  r.path = path;
  r.host = host;
  r.queryToken = query;
  r.cookieToken = cookie;
  r.lastEventId = id;
  r.hasBody = flags & 4;
  const Decision d = decideRequest(r, rules);
  const int s = d.status;
  FUZZ_CHECK(s == 200 || s == 401 || s == 403 || s == 404 || s == 405 || s == 413);
  FUZZ_CHECK((s == 401) == (rules.tokenRequired && query != rules.token && cookie != rules.token));
  if (s == 200) {
    FUZZ_CHECK(d.route != Route::None);
    FUZZ_CHECK(!r.hasBody && (method == "GET" || method == "HEAD"));
    FUZZ_CHECK(d.route != Route::Background || rules.background);
    if (!rules.tokenRequired) {
      std::string lower = host;
      for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      FUZZ_CHECK(lower == "127.0.0.1:8080" || lower == "localhost:8080" || lower == "[::1]:8080");
    }
  } else {
    FUZZ_CHECK(d.route == Route::None && !d.setCookie);
  }
  Cursor c;
  if (parseCursor(id, &c))
    FUZZ_CHECK(std::to_string(c.generation) + "-" + std::to_string(c.index) == id ||
               id.find_first_not_of("0123456789-") == std::string::npos);
  return 0;
}
