/*
 * Records a session as a text file and reads such files back. While a trace runs, one Tracer
 * serves as port tap, file tap and wake watch, and traceKey() feeds it the keys; events become
 * lines stamped with machine time, while file contents and sizes go in unstamped. Stopping it
 * writes a second file, the trace's path plus .expect, with the screen at the last key and the
 * files written. traceQuote() and traceUnquote() share one format for bytes, so a change to what
 * Tracer writes needs its match in readTrace() or readTraceExpect().
 */
#include "platform/machine/trace.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/machine/console.h"
#include "platform/machine/endpoint.h"
#include "platform/machine/files.h"
#include "platform/machine/machine.h"

namespace pc {

namespace {

constexpr size_t kFileLimit = 1 << 20;  // files read larger than this are not kept

std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A file that cannot be opened gives an empty text with *whole false, an empty file an empty text
// with *whole true; fileRead() relies on the difference to record empty files but not absent ones.
std::string slurp(const std::string& path, bool* whole) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  *whole = static_cast<bool>(in) || in.eof();
  return text;
}

std::string formatWall(int64_t wallMs) {
  // Rounds down before 1970 too, so that the milliseconds stay within 0 to 999: -1 gives second -1
  // and 999 ms, where plain division would give second 0 and -1 ms.
  std::time_t secs = static_cast<std::time_t>(wallMs >= 0 ? wallMs / 1000 : (wallMs - 999) / 1000);
  std::tm tm{};
  // wallMs is local time already, so it is split up as if it were UTC; localtime_r would apply the
  // zone a second time.
  gmtime_r(&secs, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(wallMs - static_cast<int64_t>(secs) * 1000));
  return buf;
}

// The inverse of formatWall(), with timegm() for the same reason. All seven numbers must be there,
// or *out stays as it was.
bool parseWall(const std::string& s, int64_t* out) {
  std::tm tm{};
  int ms = 0;
  if (std::sscanf(s.c_str(), "%d-%d-%d %d:%d:%d.%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                  &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &ms) != 7)
    return false;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  *out = static_cast<int64_t>(timegm(&tm)) * 1000 + ms;
  return true;
}

std::vector<std::string> screenRows() {
  const Console& c = console();
  std::vector<std::string> rows;
  for (int r = 0; r < c.viewRows; ++r) {
    std::string row;
    // The low byte of a cell is its character; the attribute is dropped, so a change of colour
    // alone does not show in the rows.
    for (int col = 0; col < c.viewCols; ++col) row += static_cast<char>(cellAt(r, col) & 0xFF);
    rows.push_back(row);
  }
  return rows;
}

class Tracer : public PortTap, public FileTap {
 public:
  bool start(const std::string& path, const std::string& edition, std::string* error) {
    path_ = path;
    out_ = std::fopen(path.c_str(), "w");
    if (!out_) {
      if (error) *error = "cannot write the trace " + path + ": " + std::strerror(errno);
      return false;
    }
    std::setvbuf(out_, nullptr, _IOFBF, 1 << 16);
    // The wall line gives the local time at machine time 0, not at the start of the trace: adding
    // an event's stamp to it gives that event's local time.
    std::fprintf(out_, "# field logger trace 1\nedition %s\nwall %s\n", edition.c_str(),
                 formatWall(backend().localWallMs() - backend().nowMs()).c_str());
    for (int i = 0; i < 4; ++i)
      if (SerialEndpoint* ep = portEndpoint(i))
        std::fprintf(out_, "port COM%d %s\n", i + 1, ep->describe().c_str());
    return true;
  }

  void stop() {
    if (!out_) return;
    std::fprintf(out_, "%lld end\n", static_cast<long long>(backend().nowMs()));
    std::fclose(out_);
    out_ = nullptr;
    // Comes after the trace is closed and reads the written files from the disk, so it records
    // them as they are at this moment.
    writeExpect();
  }

  void wake(int64_t ms) {
    // A wake is worth a line only at a moment that has none yet: after a key at 1200 a wake at
    // 1200 adds nothing, and several rests within one millisecond leave one line.
    if (ms == lastMs_) return;
    line(ms);
    std::fprintf(out_, "%lld wake\n", static_cast<long long>(ms));
  }

  void received(int port, const uint8_t* b, size_t n, int64_t ms) override {
    bytes(port, '<', b, n, ms);
  }
  void sent(int port, const uint8_t* b, size_t n, int64_t ms) override {
    bytes(port, '>', b, n, ms);
  }
  void event(int port, const std::string& what, int64_t ms) override {
    line(ms);
    std::fprintf(out_, "%lld COM%d %s\n", static_cast<long long>(ms), port + 1, what.c_str());
    flushNowAndThen(ms);
  }

  void key(bool extended, int code, int64_t ms) {
    line(ms);
    if (extended)
      std::fprintf(out_, "%lld key 0 %d\n", static_cast<long long>(ms), code);
    else
      std::fprintf(out_, "%lld key %d\n", static_cast<long long>(ms), code);
    // What the operator saw when pressing the last key is the screen a replay must show.
    screenMs_ = ms;
    screen_ = screenRows();
    flushNowAndThen(ms);
  }

  void fileRead(const std::string& name, const std::string& hostPath) override {
    std::string key = upper(name);
    // Only what a file held before the session touched it is input to a replay. Once the program
    // has written the file, its content is the program's own output, and a second read would only
    // repeat the first.
    if (written_.count(key) || seen_.count(key)) return;
    // Marked before the file is read, so that one that is too large or cannot be opened is not
    // tried again at every read.
    seen_.insert(key);
    bool whole = false;
    std::string content = slurp(hostPath, &whole);
    if (!whole || content.size() > kFileLimit) return;
    std::fprintf(out_, "file %s %s\n", traceQuote(name).c_str(), traceQuote(content).c_str());
  }

  void fileWritten(const std::string& name) override {
    std::string key = upper(name);
    // order_ keeps the spelling and the place of the first write, while the sets compare
    // upper-case names, so LOG.DAT and log.dat count as one file.
    if (!written_.count(key)) order_.push_back(name);
    written_.insert(key);
  }

  void fileFound(const std::string& name, long size) override {
    std::string key = upper(name);
    if (written_.count(key) || found_.count(key)) return;
    found_.insert(key);
    std::fprintf(out_, "found %s %ld\n", traceQuote(name).c_str(), size);
  }

 private:
  void bytes(int port, char dir, const uint8_t* b, size_t n, int64_t ms) {
    line(ms);
    std::fprintf(out_, "%lld COM%d %c %s\n", static_cast<long long>(ms), port + 1, dir,
                 traceQuote(std::string(reinterpret_cast<const char*>(b), n)).c_str());
    flushNowAndThen(ms);
  }

  void line(int64_t ms) { lastMs_ = ms; }

  // A killed program loses at most a second of its trace.
  void flushNowAndThen(int64_t ms) {
    // Measured in machine time and only when a line is written: after a flush at 3000 a line at
    // 3900 stays in the buffer, and one at 4000 sends both out.
    if (ms - flushedMs_ < 1000) return;
    flushedMs_ = ms;
    std::fflush(out_);
  }

  void writeExpect() {
    std::FILE* f = std::fopen((path_ + ".expect").c_str(), "w");
    if (!f) return;
    std::fprintf(f, "# what the traced session left\nscreen %lld\n",
                 static_cast<long long>(screenMs_));
    for (const std::string& row : screen_) std::fprintf(f, "  %s\n", traceQuote(row).c_str());
    for (const std::string& name : order_) {
      bool whole = false;
      std::string content = slurp(hostPathFor(name.c_str()), &whole);
      if (!whole || content.empty()) continue;  // deleted again, or emptied
      std::fprintf(f, "file %s\n", traceQuote(name).c_str());
      for (size_t at = 0; at < content.size();) {
        // One quoted piece for each line of the file, its newline included: "a\nb" becomes the
        // pieces "a\n" and "b". The reader joins them again without adding anything.
        size_t nl = content.find('\n', at);
        size_t end = nl == std::string::npos ? content.size() : nl + 1;
        std::fprintf(f, "  %s\n", traceQuote(content.substr(at, end - at)).c_str());
        at = end;
      }
    }
    std::fprintf(f, "end\n");
    std::fclose(f);
  }

  std::string path_;
  std::FILE* out_ = nullptr;
  int64_t flushedMs_ = 0;
  // -1 is no machine time, so a wake at 0 still gets its line.
  int64_t lastMs_ = -1;
  int64_t screenMs_ = -1;
  std::vector<std::string> screen_;
  std::set<std::string> written_, seen_, found_;
  std::vector<std::string> order_;
};

Tracer* g_tracer = nullptr;

void noteWake(int64_t ms) {
  if (g_tracer) g_tracer->wake(ms);
}

// "COM1" -> 0
int portOf(const std::string& word) {
  if (word.size() == 4 && word.compare(0, 3, "COM") == 0 && word[3] >= '1' && word[3] <= '4')
    return word[3] - '1';
  return -1;
}

}  // namespace

std::string traceQuote(const std::string& bytes) {
  std::string out = "\"";
  // Unsigned, so that bytes from 128 up fail the printable test as large values and print as two
  // hex digits, not as a sign-extended int.
  for (unsigned char c : bytes) {
    switch (c) {
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case 0:
        // Not an octal escape: a zero byte followed by the character 1 is written \01, and
        // traceUnquote() takes just the one 0 after the backslash.
        out += "\\0";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      default:
        if (c >= 32 && c < 127) {
          out += static_cast<char>(c);
        } else {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        }
    }
  }
  return out + "\"";
}

// Reads one quoted text from *pos, after any spaces, and moves *pos past the closing quote, so
// that calls in a row read a name and then its content. On failure *pos stays put, but *out may
// hold a part.
bool traceUnquote(const std::string& text, size_t* pos, std::string* out) {
  size_t i = *pos;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i >= text.size() || text[i] != '"') return false;
  out->clear();
  for (++i; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      *pos = i + 1;
      return true;
    }
    if (c != '\\') {
      *out += c;
      continue;
    }
    if (++i >= text.size()) return false;
    switch (text[i]) {
      case 'r':
        *out += '\r';
        break;
      case 'n':
        *out += '\n';
        break;
      case 't':
        *out += '\t';
        break;
      case '0':
        *out += '\0';
        break;
      case 'x': {
        if (i + 2 >= text.size()) return false;
        *out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
        break;
      }
      // Covers the escaped backslash and quote; a letter with no meaning of its own stands for
      // itself.
      default:
        *out += text[i];
    }
  }
  return false;
}

bool startTrace(const std::string& path, const std::string& edition, std::string* error) {
  // Comes first, so a running trace is finished and its .expect file written even when the new one
  // then fails to start.
  stopTrace();
  auto* t = new Tracer;
  if (!t->start(path, edition, error)) {
    delete t;
    return false;
  }
  // Hooked up only once start() has opened the file, because the callbacks write to out_ without
  // checking it.
  g_tracer = t;
  setPortTap(t);
  setFileTap(t);
  setWakeWatch(noteWake);
  return true;
}

void stopTrace() {
  if (!g_tracer) return;
  setPortTap(nullptr);
  g_tracer->stop();
  setFileTap(nullptr);
  setWakeWatch(nullptr);
  // Deleted only after both taps and the wake watch are cleared, so that none of them leads to a
  // freed Tracer.
  delete g_tracer;
  g_tracer = nullptr;
}

bool tracing() {
  return g_tracer != nullptr;
}

void traceKey(bool extended, int code, int64_t ms) {
  if (g_tracer) g_tracer->key(extended, code, ms);
}

// Goes by the first word of a line; anything that is not a known heading must start with a time.
// An error names the path and line number, and *out then holds what was read before it.
bool readTrace(const std::string& path, Trace* out, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  *out = Trace{};
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = path + ":" + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "edition") {
      words >> out->edition;
    } else if (first == "wall") {
      if (!parseWall(line.substr(5), &out->wallStartMs)) return fail("bad wall time");
    } else if (first == "port") {
      std::string com, what;
      words >> com;
      std::getline(words, what);
      int p = portOf(com);
      if (p < 0) return fail("bad port");
      // getline() leaves the space after the port's name in front, and substr(1) takes it off.
      out->ports[p] = what.empty() ? "" : what.substr(1);
    } else if (first == "file" || first == "found") {
      size_t pos = first.size();
      std::string name, content;
      if (!traceUnquote(line, &pos, &name)) return fail("bad file name");
      if (first == "file") {
        if (!traceUnquote(line, &pos, &content)) return fail("bad file content");
        out->files.push_back({name, content});
      } else {
        // pos is just past the closing quote here, and atol() skips the space before the size.
        out->found.push_back({name, std::atol(line.c_str() + pos)});
      }
    } else {
      TraceEvent e;
      char* end = nullptr;
      e.ms = std::strtoll(first.c_str(), &end, 10);
      if (first.empty() || *end) return fail("unknown line");
      std::string what;
      words >> what;
      if (what == "end") {
        e.kind = TraceEvent::End;
      } else if (what == "wake") {
        e.kind = TraceEvent::Wake;
      } else if (what == "key") {
        // The count of numbers tells the two kinds of key apart: "key 0 72" is extended with code
        // 72, "key 13" is plain with code 13.
        int a = 0, b = -1;
        words >> a;
        if (words >> b) {
          e.extended = true;
          e.code = b;
        } else {
          e.code = a;
        }
        e.kind = TraceEvent::Key;
      } else if ((e.port = portOf(what)) >= 0) {
        std::string rest;
        std::getline(words, rest);
        size_t pos = 0;
        while (pos < rest.size() && rest[pos] == ' ') ++pos;
        if (rest.compare(pos, 2, "< ") == 0 || rest.compare(pos, 2, "> ") == 0) {
          e.kind = rest[pos] == '<' ? TraceEvent::Received : TraceEvent::Sent;
          // Steps over the direction sign only; traceUnquote() skips the space that follows.
          pos += 1;
          if (!traceUnquote(rest, &pos, &e.text)) return fail("bad bytes");
        } else {
          e.kind = TraceEvent::PortEvent;
          e.text = rest.substr(pos);
        }
      } else {
        return fail("unknown event '" + what + "'");
      }
      out->events.push_back(e);
    }
  }
  return true;
}

bool readTraceExpect(const std::string& path, TraceExpect* out, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  *out = TraceExpect{};
  std::string line;
  // Where the indented lines go: the screen's rows stay separate in into, a file's pieces are
  // joined in file. Each heading sets one and clears the other, so a line never lands in both.
  std::vector<std::string>* into = nullptr;
  std::string* file = nullptr;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t pos = 0;
    std::string text;
    if (line[0] == ' ') {
      if (!traceUnquote(line, &pos, &text)) {
        if (error) *error = path + ": bad line: " + line;
        return false;
      }
      if (into) into->push_back(text);
      if (file) *file += text;
    } else if (line.rfind("screen ", 0) == 0) {
      out->screenAtMs = std::atoll(line.c_str() + 7);
      into = &out->screen;
      file = nullptr;
    } else if (line.rfind("file ", 0) == 0) {
      pos = 4;
      std::string name;
      if (!traceUnquote(line, &pos, &name)) return false;
      out->files.push_back({name, ""});
      // Growing the vector may move its elements, so the pointer is taken anew after each
      // push_back.
      file = &out->files.back().content;
      into = nullptr;
    } else if (line == "end") {
      break;
    }
  }
  return true;
}

}  // namespace pc
