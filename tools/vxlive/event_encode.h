// The event stream's text (Server-Sent Events): log entries as messages of
// JSON arrays, one array an entry, each message carrying as its id the
// cursor after its last entry, so that a page that reconnects (with
// Last-Event-ID) goes on where it was.
//
//   id: 3-120
//   data: [["r",17,0,12,4512345,512345.123,5523456.789,1,[25.5,null]],...]
//
// Entries: ["reset",generation] first in every generation; ["f",file,name];
// ["c",[[column,label,unit],...]]; ["s",local,name]; ["l",line,file,name,
// direction]; ["r",number,line,station,time,x,y,placing,[value per column]];
// ["m",number,line,time,x,y,placing,text]; ["p","r" or "c",number,x,y,
// placing]; ["g",x,y,quality,time]; ["h",x,y]; ["n",text]; ["b",west,south,east,north];
// and, outside the log, ["caught"] once a stream has told all there is.
// Times are the logger's hundredths of a second, x and y metres to the
// millimetre, values as the logger shows them (seven digits), null for none.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "survey_log.h"

// A message of the entries of v from `from` on, as many as fit in about
// `budget` bytes (one at least), appended to out; returns the index after
// the last entry taken (from itself, and nothing appended, when there is
// none). Fresh: the stream starts this generation, from its first entry,
// with the reset entry (a message even when the log is empty).
size_t encodeMessage(const SurveyLog::View& v, size_t from, bool fresh, size_t budget,
                     std::string& out);
// One entry's array.
void encodeEntry(const SurveyLog::View& v, const Entry& e, std::string& out);
// A JSON string of UTF-8 text, quoted and escaped.
void putJsonString(std::string& out, std::string_view s);
