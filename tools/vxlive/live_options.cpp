/*
 * Turns the command line into a LiveOptions by way of one table of options. The table is built
 * once, and the parser and the help text both read it, so an option's name and its help cannot
 * drift apart. The generic parse runs first; the values that need more than text (listen address,
 * coordinate system, fix qualities) are then checked one by one, and the first bad one ends the
 * parse with its reason in *error.
 */
#include "live_options.h"

#include <cstdlib>

#include "cmdline/help.h"
#include "cmdline/parse.h"
#include "cmdline/version.h"
#include "options.h"

namespace {

enum { kDir, kListen, kBackground, kCrs, kMaxGap, kFixQuality, kHelp, kVersion };

cmdline::Program makeProgram() {
  using cmdline::Kind;
  cmdline::Program p{.name = "vxlive", .helpColumn = 26};
  // Designated initialisers must follow the order in which the struct declares its fields, and a
  // field left out keeps its default. The rows for help and version name no kind and are read back
  // with flag().
  p.options = {
      {.id = kDir,
       .name = "dir",
       .letter = 'd',
       .kind = Kind::Text,
       .metavar = "DIR",
       .complete = cmdline::Complete::Directories,
       .help = "the folder of the data files (the logger's --dir; default the current folder)"},
      {.id = kListen,
       .name = "listen",
       .letter = 'l',
       .kind = Kind::Text,
       .metavar = "ADDR:PORT",
       .words = "127.0.0.1:8080|0.0.0.0:8080",
       .help = "where to serve the page (default 127.0.0.1:8080; port 0 picks a free one); any "
               "address but the loopback asks for the token printed in the address to open",
       .manual = "The address to open is printed on standard output; for 0.0.0.0 one for each of "
                 "the machine's addresses (a phone on the laptop's network or hot spot opens one "
                 "of those)."},
      {.id = kBackground,
       .name = "background",
       .kind = Kind::Text,
       .metavar = "FILE",
       .complete = cmdline::Complete::Files,
       .pattern = "@(tif|tiff|TIF|TIFF)",
       .help = "a GeoTIFF (an orthophoto) to draw under the map",
       .manual = "It is warped into the map's system by vxlive-background, a helper linked with "
                 "GDAL, of the fieldlogger-gis package, installed beside the editions (vxlive "
                 "itself needs no GDAL). Not drawn in local metres."},
      {.id = kCrs,
       .name = "crs",
       .kind = Kind::Text,
       .metavar = "SYSTEM",
       .words = "utm|local|EPSG:",
       .help = "utm (the zone of the survey's centre, the default), EPSG:N or local (metres from "
               "line and station, the default without a fix), as vxexport's map"},
      maxGapOption(kMaxGap,
                   "interpolate positions between fixes at most this far apart (default 5), as "
                   "vxexport"),
      fixQualityOption(kFixQuality,
                       "the GGA fix qualities that place readings (default 1-5; a list such as "
                       "1,2,4-8), as vxexport"),
      {.id = kHelp, .name = "help", .letter = 'h', .help = "show this text and exit"},
      {.id = kVersion, .name = "version", .help = "show the version and exit"},
  };
  p.operandPattern = "@([PQRpqr][0-9][0-9])";  // R42, P57, Q57, R57, R46, R95
  return p;
}

}  // namespace

const cmdline::Program& liveProgram() {
  // Built at the first call and kept until exit, so callers may hold on to the reference.
  static const cmdline::Program p = makeProgram();
  return p;
}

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
  s += cmdline::optionHelpText(liveProgram());
  // These codes restate what main returns: change the two together.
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
  static const std::string text = std::string("vxlive (fieldlogger) ") + cmdline::version + "\n";
  return text.c_str();
}

bool parseListen(const std::string& text, std::string* host, int* port, std::string* error) {
  // The last colon splits the text, so an IPv6 address keeps its own: "[::1]:8080" gives "[::1]"
  // and "8080".
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) {
    *error = "--listen takes ADDR:PORT, not '" + text + "'";
    return false;
  }
  std::string h = text.substr(0, colon);
  const std::string p = text.substr(colon + 1);
  // The host is kept without brackets; addressesToOpen in main.cpp puts them back for an address
  // with a colon.
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  if (h.empty()) h = "127.0.0.1";
  char* end = nullptr;
  const long v = std::strtol(p.c_str(), &end, 10);
  // strtol would also take " 80", "+80" and "-1", so the search for a non-digit turns those away.
  // A number too long for a long comes back as LONG_MAX and fails the 65535 test. *host and *port
  // are written after this check, so a refusal leaves them as they were.
  if (p.empty() || *end || p.find_first_not_of("0123456789") != std::string::npos || v > 65535) {
    *error = "--listen: '" + p + "' is not a port number (0 to 65535)";
    return false;
  }
  *host = h;
  *port = static_cast<int>(v);
  return true;
}

LiveParsed parseLiveOptions(int argc, char* const* argv, LiveOptions& o, std::string* error) {
  cmdline::Values v;
  if (!cmdline::parseArguments(liveProgram(), argc, argv, &v, error)) return LiveParsed::Bad;
  // Help and version come before the checks of values, so --help still answers beside a malformed
  // --listen.
  if (v.flag(kHelp)) return LiveParsed::Help;
  if (v.flag(kVersion)) return LiveParsed::Version;
  // The value already in o is passed as the fallback, which is how the defaults in LiveOptions
  // take effect.
  o.dir = v.text(kDir, o.dir);
  // Parsed just when given: an empty text has no colon and would be refused.
  if (v.has(kListen) && !parseListen(v.text(kListen), &o.host, &o.port, error))
    return LiveParsed::Bad;
  o.background = v.text(kBackground, o.background);
  if (v.has(kCrs)) {
    if (!parseCrs(v.text(kCrs), &o.crs, error)) return LiveParsed::Bad;
    // A system can parse well and still be in degrees, so this is a second test, on the choice
    // parseCrs has filled in.
    if (!o.crs.planar()) {
      *error = "--crs: the map is drawn in metres, not in degrees: use utm, EPSG:N or local";
      return LiveParsed::Bad;
    }
  }
  o.maxGap = v.decimal(kMaxGap, o.maxGap);
  if (v.has(kFixQuality) && !parseFixQualities(v.text(kFixQuality), &o.fixQualities)) {
    *error = "--fix-quality takes fix qualities from 1 to 15 (1-5, 1,2,4-8), not '" +
             v.text(kFixQuality) + "'";
    return LiveParsed::Bad;
  }
  o.files = v.operands;
  return LiveParsed::Run;
}
