// The GPS terminal as an operator uses it: the receiver's sentences in the
// window, silence marked, a command sent.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/logger_settings.h"
#include "gps/gps_screens.h"
#include "scripted_line.h"
#include "sim_machine.h"

namespace {

struct TerminalRig {
  SimMachine m;
  ScriptedLine* gps = nullptr;
  explicit TerminalRig(int16_t baudIndex = 3,  // 9600 baud
                       std::unique_ptr<ScriptedLine> line = std::make_unique<ScriptedLine>("gps")) {
    cfg.portTypeGps = 1;
    cfg.baudgps = baudIndex;
    gps = m.attach(1, std::move(line));
    m.start([] { terminal(); });
    m.waitForText("Receive GPS Data");
  }
  // The 22 characters of window line k (0: top, row 2; 9: bottom, row 11).
  std::string windowLine(int k) const { return m.frameText(2 + k, 2, 22); }
};

std::string padded(const std::string& s) {
  std::string p = s.substr(0, 22);
  p.resize(22, ' ');
  return p;
}

std::string sentence(int i) {
  return "$GPGGA,0000" + std::to_string(10 + i) + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M*47";
}

TEST(GpsTerminal, OneSentenceASecondFillsTheWindowInOrder) {
  TerminalRig t;
  EXPECT_TRUE(t.m.showsText(" NMEA Command "));
  EXPECT_TRUE(t.m.showsText("F1Stop F2Send F3Exit"));
  t.gps->every(1000, [](int i) { return sentence(i) + "\r\n"; });
  t.m.advance(12500);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(t.windowLine(k), padded(sentence(2 + k))) << k;
  t.m.press(Key::F3);
  EXPECT_TRUE(t.m.waitForEnd());
  EXPECT_FALSE(t.gps->isOpen());
}

TEST(GpsTerminal, SilenceAndGarbageShowNoData) {
  TerminalRig t;
  t.m.advance(6500);
  EXPECT_EQ(t.windowLine(9), padded("NO DATA   09:40:06"));
  t.gps->send("$GPGGA,1\x07\x08\r,2");  // a sentence that stops: shown as silence
  t.m.advance(2500);
  EXPECT_EQ(t.windowLine(9).substr(0, 10), "NO DATA   ");
  t.gps->send("$GPZDA,1,2*00\n");  // a bare line feed: the sentence is whole
  t.m.advance(200);
  EXPECT_EQ(t.windowLine(9), padded("$GPZDA,1,2*00"));
  t.m.press(Key::F3);
}

// A stream that opens a sentence and never ends it keeps neither the keys
// nor the window waiting.
TEST(GpsTerminal, AnEndlessSentenceLeavesTheKeysFree) {
  TerminalRig t;
  t.gps->send("$GPGGA,");
  t.gps->every(20, [](int) { return std::string("0123456789"); });
  t.m.advance(3000);
  EXPECT_EQ(t.windowLine(9).substr(0, 10), "NO DATA   ");
  EXPECT_EQ(t.windowLine(8).substr(0, 10), "NO DATA   ");  // about one a second
  const int64_t before = t.m.now();
  t.m.press(Key::F3);
  EXPECT_TRUE(t.m.waitForEnd(1000));
  EXPECT_LT(t.m.now() - before, 200);
}

// A receiver's reply as long as the terminal keeps shows as a sentence at
// every speed, 1200 baud among them, where it takes nearly two seconds.
TEST(GpsTerminal, ALongReplyShowsAtEverySpeed) {
  std::string reply = "$PASHR,RID";
  for (int i = 0; reply.size() < 200; ++i) reply += "," + std::to_string(i % 10);
  reply.resize(200);
  for (int16_t index = 0; index <= 4; ++index) {
    SCOPED_TRACE(index);
    TerminalRig t(index);
    t.gps->send(reply + "\r\n");
    t.m.advance(2500);
    EXPECT_EQ(t.windowLine(9), padded(reply));
    EXPECT_EQ(t.windowLine(8), std::string(22, ' '));
    t.m.press(Key::F3);
  }
}

TEST(GpsTerminal, SendsTheCommandAsTypedWithCrLf) {
  TerminalRig t;
  t.m.press(Key::F2);
  EXPECT_EQ(t.m.frameText(13, 2, 22), padded("$PASHS,"));
  t.m.type("$* ");  // none of these can be typed
  t.m.type("NME,GGa.1-2");
  t.m.press(Key::Enter);
  t.m.advance(100);  // the command's bytes take their time on the line
  EXPECT_EQ(t.gps->written(), "$PASHS,NME,GGa.1-2\r\n");
  EXPECT_EQ(t.m.frameText(13, 2, 22), padded(""));
  EXPECT_TRUE(t.m.showsText("F1Stop F2Send F3Exit"));
  t.m.press(Key::F2);  // the line is kept for the next command
  EXPECT_EQ(t.m.frameText(13, 2, 22), padded("$PASHS,NME,GGa.1-2"));
  t.m.press(Key::Backspace);
  t.m.press(Key::Esc);  // cancelled: nothing sent, the line as it was
  EXPECT_EQ(t.gps->written(), "$PASHS,NME,GGa.1-2\r\n");
  t.m.press(Key::F2);
  EXPECT_EQ(t.m.frameText(13, 2, 22), padded("$PASHS,NME,GGa.1-2"));
  t.m.press(Key::Esc);
  t.m.press(Key::F3);
}

// A receiver reached through gpsd hears no command: the port says it cannot
// send, and the terminal says so instead of opening the command line.
struct ReceiveOnlyLine : ScriptedLine {
  using ScriptedLine::ScriptedLine;
  bool sends() const override { return false; }
};

TEST(GpsTerminal, APortThatCannotSendSaysSoAndSendsNothing) {
  TerminalRig t(3, std::make_unique<ReceiveOnlyLine>("gpsd"));
  t.m.press(Key::F2);
  EXPECT_EQ(t.m.frameText(13, 2, 22), padded("This port cannot send"));
  EXPECT_TRUE(t.m.showsText("F1Stop F2Send F3Exit"));
  t.m.type("NME");  // no editor is open: the letters go nowhere
  t.m.press(Key::Enter);
  t.gps->send(sentence(1) + "\r\n");
  t.m.advance(300);
  EXPECT_EQ(t.windowLine(9), padded(sentence(1)));  // still receiving
  EXPECT_EQ(t.gps->written(), "");
  t.m.press(Key::F3);
  EXPECT_TRUE(t.m.waitForEnd());
}

TEST(GpsTerminal, StopAndGoDiscardWhatCameMeanwhile) {
  TerminalRig t;
  t.gps->send(sentence(1) + "\r\n");
  t.m.advance(300);
  EXPECT_EQ(t.windowLine(9), padded(sentence(1)));
  t.m.press(Key::F1);
  EXPECT_TRUE(t.m.showsText("F1Go  F2Send F3Exit"));
  t.gps->send(sentence(2) + "\r\n");
  t.m.advance(300);
  t.m.press(Key::F1);
  t.m.advance(300);
  EXPECT_EQ(t.windowLine(9), padded(sentence(1)));  // discarded while stopped
  t.gps->send(sentence(3) + "\r\n");
  t.m.advance(300);
  EXPECT_EQ(t.windowLine(9), padded(sentence(3)));
  t.m.press(Key::F3);
}

}  // namespace
