/*
 * Turns log entries into JSON arrays and packs them into Server-Sent Events messages.
 * encodeMessage() walks the log from a cursor and calls encodeEntry() for each entry, which builds
 * its array from the small put functions. Everything is appended to the caller's string, and the
 * index returned is the cursor for the next call. No state is kept between calls.
 */
#include "event_encode.h"

#include <cmath>
#include <cstdio>

namespace {

// JSON has no NaN or infinity, so those become null.
void putNumber(std::string& out, double v, const char* format) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char b[40];
  const int n = std::snprintf(b, sizeof b, format, v);
  out.append(b, static_cast<size_t>(n));
}

void putInt(std::string& out, long long v) {
  out += std::to_string(v);
}

// Fills two fields even without a position, so that the fields after it keep their index in the
// array.
void putPosition(std::string& out, const Entry& e) {
  if (e.placing == Placing::None) {
    out += "null,null";
    return;
  }
  putNumber(out, e.x, "%.3f");
  out += ',';
  putNumber(out, e.y, "%.3f");
}

void putTime(std::string& out, const Entry& e) {
  if (e.at < 0)
    out += "null";
  else
    putInt(out, e.at);
}

// The result can refer to a string inside the view, so use it only while the view is valid. An
// index out of range gives the empty string.
const std::string& textOf(const SurveyLog::View& v, const Entry& e) {
  static const std::string none;
  return e.text >= 0 && static_cast<size_t>(e.text) < v.texts.size() ? v.texts[e.text] : none;
}

}  // namespace

void putJsonString(std::string& out, std::string_view s) {
  out += '"';
  for (char ch : s) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and be taken for a control
    // character.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7F) {
      char b[8];
      std::snprintf(b, sizeof b, "\\u%04x", c);
      out += b;
    } else if (ch == '<') {
      out += "\\u003c";  // never a tag, wherever the text ends up
    } else {
      out += ch;
    }
  }
  out += '"';
}

void encodeEntry(const SurveyLog::View& v, const Entry& e, std::string& out) {
  switch (e.kind) {
    case EntryKind::File:
      out += "[\"f\",";
      putInt(out, e.file);
      out += ',';
      putJsonString(out, textOf(v, e));
      out += ']';
      break;
    case EntryKind::Columns: {
      out += "[\"c\",[";
      const auto& names = v.columns.names();
      for (size_t c = 0; c < names.size(); ++c) {
        if (c) out += ',';
        out += '[';
        putJsonString(out, names[c]);
        out += ',';
        putJsonString(out, v.columns.label(static_cast<int>(c)));
        out += ',';
        putJsonString(out, v.columns.unit(static_cast<int>(c)));
        out += ']';
      }
      out += "]]";
      break;
    }
    case EntryKind::System: {
      out += "[\"s\",";
      out += e.placing == Placing::Local ? '1' : '0';
      out += ',';
      putJsonString(out, textOf(v, e));
      out += ',';
      // For this kind, number is the index of the unit's text; without a valid one the unit is
      // metres.
      const bool unit = e.number >= 0 && static_cast<size_t>(e.number) < v.texts.size();
      putJsonString(out, unit ? v.texts[static_cast<size_t>(e.number)] : std::string("m"));
      out += ']';
      break;
    }
    case EntryKind::Line:
      out += "[\"l\",";
      putInt(out, e.line);
      out += ',';
      putInt(out, e.file);
      out += ',';
      putJsonString(out, textOf(v, e));
      out += ',';
      // A view of one character inside the entry, or of none when the code is not printable ASCII,
      // which gives "".
      putJsonString(out, std::string_view(&e.code, e.code >= 0x20 && e.code < 0x7F ? 1 : 0));
      out += ']';
      break;
    case EntryKind::Reading: {
      out += "[\"r\",";
      putInt(out, e.number);
      out += ',';
      putInt(out, e.line);
      out += ',';
      if (e.hasStation)
        putNumber(out, e.station, "%.10g");
      else
        out += "null";
      out += ',';
      putTime(out, e);
      out += ',';
      putPosition(out, e);
      out += ',';
      putInt(out, static_cast<int>(e.placing));
      out += ",[";
      const size_t columns = v.columns.names().size();
      for (size_t c = 0; c < columns; ++c) {
        if (c) out += ',';
        // Finds which of the entry's six value slots belongs to this column. A slot counts only if
        // its mask bit is set: mask 5 (binary 101) means slots 0 and 2 hold values. Columns the
        // model does not fill become null, so each reading has one value per column.
        int slot = -1;
        for (int s = 0; s < 6; ++s)
          if ((e.mask >> s & 1) && v.columns.column(allModels()[e.model], s) == static_cast<int>(c))
            slot = s;
        if (slot < 0)
          out += "null";
        else
          putNumber(out, e.values[slot], "%.7g");
      }
      out += "]]";
      break;
    }
    case EntryKind::Comment:
      out += "[\"m\",";
      putInt(out, e.number);
      out += ',';
      putInt(out, e.line);
      out += ',';
      putTime(out, e);
      out += ',';
      putPosition(out, e);
      out += ',';
      putInt(out, static_cast<int>(e.placing));
      out += ',';
      putJsonString(out, textOf(v, e));
      out += ']';
      break;
    case EntryKind::Place:
      out += e.code == 'c' ? "[\"p\",\"c\"," : "[\"p\",\"r\",";
      putInt(out, e.number);
      out += ',';
      putPosition(out, e);
      out += ',';
      putInt(out, static_cast<int>(e.placing));
      out += ']';
      break;
    case EntryKind::Fix:
      out += "[\"g\",";
      putPosition(out, e);
      out += ',';
      // In a fix entry the mask field carries the GPS quality, not value slots.
      putInt(out, e.mask);
      out += ',';
      putTime(out, e);
      out += ']';
      break;
    case EntryKind::Here:
      out += "[\"h\",";
      putPosition(out, e);
      out += ']';
      break;
    case EntryKind::Note:
      out += "[\"n\",";
      putJsonString(out, textOf(v, e));
      out += ']';
      break;
    case EntryKind::Background:
      out += "[\"b\",";
      out += textOf(v, e);  // four numbers, made by vxlive itself
      out += ']';
      break;
  }
}

// The budget is checked before an entry is added, so a message can pass it by the entry added
// last.
size_t encodeMessage(const SurveyLog::View& v, size_t from, bool fresh, size_t budget,
                     std::string& out) {
  if (fresh) from = 0;
  // A cursor that came from a client may lie past the end of the log.
  if (from > v.entries.size()) from = v.entries.size();
  if (from == v.entries.size() && !fresh) return from;
  std::string data = "[";
  if (fresh) data += "[\"reset\"," + std::to_string(v.generation) + "]";
  size_t i = from;
  // The second condition takes the first entry whatever its size; without it a spent budget would
  // return the same cursor again and the stream would not advance.
  while (i < v.entries.size() && (data.size() < budget || i == from)) {
    // Longer than the opening bracket means that a reset or an entry is already there.
    if (data.size() > 1) data += ',';
    encodeEntry(v, v.entries[i], data);
    ++i;
  }
  data += ']';
  // The id names the next entry to send: from 117 with three entries taken in generation 3, it is
  // "3-120". The blank line after the data ends the event.
  out += "id: " + std::to_string(v.generation) + "-" + std::to_string(i) + "\ndata: ";
  out += data;
  out += "\n\n";
  return i;
}
