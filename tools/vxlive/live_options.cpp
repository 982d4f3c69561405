#include "live_options.h"

#include <getopt.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/reading_decode.h"
#include "options.h"

namespace {

enum OptionId {
  kDir = 'd',
  kListen = 'l',
  kHelp = 'h',
  kVersion = 256,
  kBackground,
  kMaxGap,
  kFixQuality,
  kCrs
};

struct OptionRow {
  const char* name;
  int hasArg;
  int id;
  const char* value;  // the value's name in the help text; nullptr: none
  const char* help;   // lines of the help text, '\n' between them
};

// Every option, once: getopt_long's table and the help text come from here.
const OptionRow kOptions[] = {
    {"dir", required_argument, kDir, "DIR",
     "the folder of the data files (the logger's --dir;\ndefault the current folder)"},
    {"listen", required_argument, kListen, "ADDR:PORT",
     "where to serve the page (default 127.0.0.1:8080;\nport 0 picks a free one); any address "
     "but the\nloopback asks for the token printed in the address\nto open"},
    {"background", required_argument, kBackground, "FILE",
     "a GeoTIFF (an orthophoto) to draw under the map"},
    {"crs", required_argument, kCrs, "SYSTEM",
     "utm (the zone of the survey's centre, the\ndefault), EPSG:N or local (metres from line "
     "and\nstation, the default without a fix), as vxexport's\nmap"},
    {"max-gap", required_argument, kMaxGap, "SECONDS",
     "interpolate positions between fixes at most this\nfar apart (default 5), as vxexport"},
    {"fix-quality", required_argument, kFixQuality, "LIST",
     "the GGA fix qualities that place readings\n(default 1-5), as vxexport"},
    {"help", no_argument, kHelp, nullptr, "show this text and exit"},
    {"version", no_argument, kVersion, nullptr, "show the version and exit"},
};

bool number(const char* s, double* v) {
  // Decimal digits with an optional point: no sign, exponent or "inf".
  const std::string t = s;
  if (t.empty() || t.find_first_not_of("0123456789.") != std::string::npos ||
      t.find_first_of("0123456789") == std::string::npos)
    return false;
  *v = fieldValue(t.c_str());
  return std::isfinite(*v);
}

}  // namespace

std::string liveUsageText() {
  std::string s =
      "Usage: vxlive [OPTION]... [FILE]...\n"
      "Follows the data files of the field logger in DIR as they grow (the one being\n"
      "written and the others of the survey: the FILEs given, or every data file\n"
      "written today) and serves a live map of the survey to a browser: every\n"
      "positioned reading coloured by a channel, the track, the newest position,\n"
      "lines, comments and the current line's profile. Read-only; nothing on the\n"
      "page is fetched from the internet.\n"
      "\n";
  for (const OptionRow& o : kOptions) {
    std::string left = "  ";
    left += o.id < 256 ? std::string("-") + static_cast<char>(o.id) + ", " : "    ";
    left += std::string("--") + o.name;
    if (o.value) left += std::string("=") + o.value;
    const char* h = o.help;
    bool first = true;
    while (*h) {
      const char* end = std::strchr(h, '\n');
      const std::string line = end ? std::string(h, end) : std::string(h);
      if (first && left.size() < 26) {
        s += left + std::string(26 - left.size(), ' ') + line + "\n";
      } else {
        if (first) s += left + "\n";
        s += std::string(26, ' ') + line + "\n";
      }
      first = false;
      h = end ? end + 1 : h + std::strlen(h);
    }
  }
  s += "\n"
       "It prints the address to open. Stop it with Ctrl+C.\n"
       "\n"
       "Exit status:\n"
       "  0  stopped by Ctrl+C or SIGTERM\n"
       "  1  it could not start: DIR or a FILE cannot be read, the address cannot be\n"
       "     served, the background cannot be read\n"
       "  2  bad usage, or an --crs EPSG:N that PROJ does not know or that is not\n"
       "     projected\n";
  return s;
}

const char* liveVersionText() {
  return "vxlive (fieldlogger) " FIELDLOGGER_VERSION "\n";
}

bool parseListen(const std::string& text, std::string* host, int* port, std::string* error) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) {
    *error = "--listen takes ADDR:PORT, not '" + text + "'";
    return false;
  }
  std::string h = text.substr(0, colon);
  const std::string p = text.substr(colon + 1);
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  if (h.empty()) h = "127.0.0.1";
  char* end = nullptr;
  const long v = std::strtol(p.c_str(), &end, 10);
  if (p.empty() || *end || p.find_first_not_of("0123456789") != std::string::npos || v > 65535) {
    *error = "--listen: '" + p + "' is not a port number (0 to 65535)";
    return false;
  }
  *host = h;
  *port = static_cast<int>(v);
  return true;
}

LiveParsed parseLiveOptions(int argc, char* const* argv, LiveOptions& o, std::string* error) {
  std::vector<option> longs;
  std::string shorts = ":";  // a missing value is told apart from an unknown option
  for (const OptionRow& r : kOptions) {
    longs.push_back({r.name, r.hasArg, nullptr, r.id});
    if (r.id < 256) shorts += static_cast<char>(r.id) + std::string(r.hasArg ? ":" : "");
  }
  longs.push_back({nullptr, 0, nullptr, 0});
  optind = 0;  // a fresh scan, also when called again (tests)
  opterr = 0;
  for (;;) {
    const int id = getopt_long(argc, argv, shorts.c_str(), longs.data(), nullptr);
    if (id == -1) break;
    const std::string arg = optarg ? optarg : "";
    switch (id) {
      case kHelp:
        return LiveParsed::Help;
      case kVersion:
        return LiveParsed::Version;
      case kDir:
        if (arg.empty()) {
          *error = "--dir needs a folder";
          return LiveParsed::Bad;
        }
        o.dir = arg;
        break;
      case kListen:
        if (!parseListen(arg, &o.host, &o.port, error)) return LiveParsed::Bad;
        break;
      case kBackground:
        o.background = arg;
        break;
      case kCrs:
        if (!parseCrs(arg, &o.crs, error)) return LiveParsed::Bad;
        if (!o.crs.planar()) {
          *error = "--crs: the map is drawn in metres, not in degrees: use utm, EPSG:N or local";
          return LiveParsed::Bad;
        }
        break;
      case kMaxGap:
        if (!number(arg.c_str(), &o.maxGap) || o.maxGap > 86400.0) {
          *error = "--max-gap takes seconds from 0 to 86400, not '" + arg + "'";
          return LiveParsed::Bad;
        }
        break;
      case kFixQuality:
        if (!parseFixQualities(arg, &o.fixQualities)) {
          *error =
              "--fix-quality takes fix qualities from 1 to 15 (1-5, 1,2,4-8), not '" + arg + "'";
          return LiveParsed::Bad;
        }
        break;
      case ':':
        *error = std::string("option '") + argv[optind - 1] + "' needs a value";
        return LiveParsed::Bad;
      default:
        *error = std::string("unknown option '") + argv[optind - 1] + "'";
        return LiveParsed::Bad;
    }
  }
  for (int i = optind; i < argc; ++i) o.files.push_back(argv[i]);
  return LiveParsed::Run;
}
