// The event stream's text: each entry kind as the page reads it, texts
// escaped so that nothing a comment holds can end a message or a string,
// and messages cut at their budget with the cursor after their last entry.
#include "event_encode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct Log {
  std::vector<Entry> entries;
  std::vector<std::string> texts;
  ChannelColumns columns;
  uint64_t generation = 7;
  SurveyLog::View view() const { return SurveyLog::View{generation, entries, texts, columns}; }
  int32_t text(const std::string& s) {
    texts.push_back(s);
    return static_cast<int32_t>(texts.size() - 1);
  }
};

std::string one(const Log& log, const Entry& e) {
  std::string out;
  encodeEntry(log.view(), e, out);
  return out;
}

TEST(EventEncode, EachEntryAsThePageReadsIt) {
  Log log;
  log.columns.add(modelById(ModelId::VX57D));
  Entry r;
  r.kind = EntryKind::Reading;
  r.number = 17;
  r.line = 2;
  r.hasStation = true;
  r.station = 12.5;
  r.at = 4512345;
  r.x = 512345.1234;
  r.y = 5523456.7896;
  r.placing = Placing::Interpolated;
  r.model = static_cast<uint8_t>(modelIndex(modelById(ModelId::VX57D)));
  r.mask = 1;  // the first slot only
  r.values[0] = 25.5f;
  EXPECT_EQ(one(log, r),
            "[\"r\",17,2,12.5,4512345,512345.123,5523456.790,1,[25.5,null,null,null]]");
  r.placing = Placing::None;
  r.hasStation = false;
  r.at = -1;
  r.mask = 0;
  EXPECT_EQ(one(log, r), "[\"r\",17,2,null,null,null,null,0,[null,null,null,null]]");

  Entry c;
  c.kind = EntryKind::Comment;
  c.number = 3;
  c.line = 1;
  c.at = 100;
  c.placing = Placing::Waiting;
  c.x = 1;
  c.y = 2;
  c.text = log.text("a\"b\\c\n</script>\x01");
  EXPECT_EQ(one(log, c),
            "[\"m\",3,1,100,1.000,2.000,4,\"a\\\"b\\\\c\\u000a\\u003c/script>\\u0001\"]");

  Entry p;
  p.kind = EntryKind::Place;
  p.code = 'c';
  p.number = 3;
  p.placing = Placing::Nearest;
  p.x = -0.0004;
  p.y = 10;
  EXPECT_EQ(one(log, p), "[\"p\",\"c\",3,-0.000,10.000,2]");

  Entry l;
  l.kind = EntryKind::Line;
  l.line = 4;
  l.file = 1;
  l.code = 'N';
  l.text = log.text("L7");
  EXPECT_EQ(one(log, l), "[\"l\",4,1,\"L7\",\"N\"]");

  Entry g;
  g.kind = EntryKind::Fix;
  g.placing = Placing::Nearest;
  g.x = 3;
  g.y = 4;
  g.mask = 4;  // fix quality
  g.at = 99;
  EXPECT_EQ(one(log, g), "[\"g\",3.000,4.000,4,99]");

  Entry s;
  s.kind = EntryKind::System;
  s.text = log.text("NAD83 / Colorado Central (ftUS) (EPSG:2232)");
  s.number = log.text("US ft");
  EXPECT_EQ(one(log, s), "[\"s\",0,\"NAD83 / Colorado Central (ftUS) (EPSG:2232)\",\"US ft\"]");

  Entry k;
  k.kind = EntryKind::Columns;
  EXPECT_EQ(one(log, k),
            "[\"c\",[[\"cond_V_mS_m\",\"cond V\",\"mS/m\"],[\"cond_H_mS_m\",\"cond H\",\"mS/m\"],"
            "[\"inph_V_ppt\",\"inph V\",\"ppt\"],[\"inph_H_ppt\",\"inph H\",\"ppt\"]]]");
}

TEST(EventEncode, MessagesCarryTheirCursorAndKeepToTheirBudget) {
  Log log;
  for (int i = 0; i < 50; ++i) {
    Entry n;
    n.kind = EntryKind::Note;
    n.text = log.text(std::string(40, 'a' + i % 26));
    log.entries.push_back(n);
  }
  std::string out;
  // A new generation starts with its reset, even with nothing in it yet.
  Log empty;
  EXPECT_EQ(encodeMessage(empty.view(), 0, true, 1000, out), 0u);
  EXPECT_EQ(out, "id: 7-0\ndata: [[\"reset\",7]]\n\n");
  out.clear();
  EXPECT_EQ(encodeMessage(empty.view(), 0, false, 1000, out), 0u);
  EXPECT_EQ(out, "");  // nothing more to tell

  size_t at = 0;
  bool fresh = true;
  int messages = 0;
  while (at < log.entries.size()) {
    std::string m;
    const size_t next = encodeMessage(log.view(), at, fresh, 300, m);
    ASSERT_GT(next, at);
    EXPECT_EQ(m.rfind("id: 7-" + std::to_string(next) + "\ndata: [", 0), 0u) << m;
    EXPECT_EQ(m.substr(m.size() - 3), "]\n\n");
    // One data line: no line end inside it.
    EXPECT_EQ(m.find('\n', m.find("data: ")), m.size() - 2);
    EXPECT_LT(m.size(), 300u + 80u);  // the budget, and the entry that crossed it
    EXPECT_EQ(m.find("\"reset\"") != std::string::npos, fresh);
    at = next;
    fresh = false;
    ++messages;
  }
  EXPECT_GT(messages, 5);
  // A cursor past the end (a page of an older run) is at the end.
  std::string m;
  EXPECT_EQ(encodeMessage(log.view(), 999, false, 300, m), log.entries.size());
  EXPECT_EQ(m, "");
}

}  // namespace
