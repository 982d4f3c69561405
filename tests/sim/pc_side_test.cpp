// The PC's side of the upload protocol as plain functions and a state
// machine fed by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "pcside/upload_client.h"

namespace {

// An accepted line here is 21 characters long: a name field of 12, padded with spaces, then 9 for
// the size. The first line has 23 and fails.
TEST(PcSide, CatalogueLines) {
  pcside::CatalogueEntry e;
  EXPECT_FALSE(pcside::parseCatalogueLine("0305A.R57          5066", 3, &e));
  ASSERT_TRUE(pcside::parseCatalogueLine("0305A.R57          56", 3, &e));
  EXPECT_EQ(e.name, "0305A.R57");
  EXPECT_EQ(e.field, "0305A.R57   ");
  EXPECT_EQ(e.size, 56);
  EXPECT_EQ(e.number, 3);
  // A full name field leaves no gap before a nine digit size, so the line has to be split by
  // column, not at spaces.
  ASSERT_TRUE(pcside::parseCatalogueLine("ABCDEFGH.R57999999999", 1, &e));
  EXPECT_EQ(e.name, "ABCDEFGH.R57");
  EXPECT_EQ(e.size, 999999999);
  for (const char* bad : {"A.R57        12 4    ", "A.R57          -12   ", "A.R57               ",
                          "A.R57       x      12"})
    EXPECT_FALSE(pcside::parseCatalogueLine(bad, 1, &e)) << bad;
}

TEST(PcSide, SafeFileNamesAndTheirEscapedForm) {
  // Control characters and bytes above ASCII are stored escaped: safe.
  for (const std::string ok : {"0305A.R57", "A-B.R57", "$DATA.R57",
                               "\x9B"
                               "A.R57",
                               "A\x1b[2J", "\xe9T\xe9.R57", "A\x7f"})
    EXPECT_TRUE(pcside::safeFileName(ok, nullptr)) << pcside::escaped(ok);
  const std::string bad[] = {"", ".", "..", "../X.R57", "A/B", "A\\B", "X..Y"};
  for (const std::string& b : bad) EXPECT_FALSE(pcside::safeFileName(b, nullptr)) << b;

  const std::pair<std::string, std::string> forms[] = {
      {"0305A.R57", "0305A.R57"},
      {"\x9B"
       "2J.R57",
       "\\x9B2J.R57"},
      {"\xe9T\xe9.R57", "\\xE9T\\xE9.R57"},
      {std::string("A\0\x1b\x7f", 4), "A\\x00\\x1B\\x7F"},
      {"~$#!.R57", "~$#!.R57"},
  };
  for (const auto& [raw, shown] : forms) EXPECT_EQ(pcside::escaped(raw), shown);
}

// Records what the client sends and answers nothing, so each reply and its time come from feed().
struct Recorder : pcside::Line {
  std::string sent;
  std::vector<int> speeds;
  void send(const std::string& b) override { sent += b; }
  void setSpeed(int baud) override { speeds.push_back(baud); }
};

void feed(pcside::UploadClient& c, const std::string& s, int64_t at) {
  c.received(reinterpret_cast<const uint8_t*>(s.data()), s.size(), at);
}

// The handshake of a logger that can do 57600 baud with a PC of 115200: one
// trial at 57600; the logger's "$" just after the "#" is answered, a "$"
// later on starts a name.
TEST(PcSide, HandshakeToTheCatalogue) {
  Recorder line;
  pcside::UploadClient c(line, 1);
  c.start(0);
  EXPECT_EQ(line.sent, "$");
  c.tick(100);
  EXPECT_EQ(line.sent, "$$");
  feed(c, "$", 150);
  EXPECT_EQ(line.sent, "$$C");
  c.tick(250);
  EXPECT_EQ(line.sent, "$$CC1");
  feed(c, "2", 900);
  EXPECT_EQ(c.phase(), pcside::UploadClient::Phase::AwaitingTrial);
  feed(c, "2G", 1000);
  EXPECT_EQ(line.sent, "$$CC1$$D$");
  EXPECT_EQ(line.speeds, std::vector<int>{57600});
  feed(c, "\xf3$", 1400);
  EXPECT_EQ(line.sent.back(), '#');
  feed(c, "$", 1500);
  EXPECT_EQ(line.sent.substr(line.sent.size() - 2), "##");
  feed(c, "$X.R57" + std::string(14, ' ') + "7\n+", 7000);
  // Ready once the line has been quiet after the "+".
  EXPECT_EQ(c.phase(), pcside::UploadClient::Phase::Settling);
  c.tick(7299);
  EXPECT_EQ(c.phase(), pcside::UploadClient::Phase::Settling);
  c.tick(7300);
  ASSERT_EQ(c.phase(), pcside::UploadClient::Phase::Ready);
  ASSERT_EQ(c.catalogue().size(), 1u);
  EXPECT_EQ(c.catalogue()[0].name, "$X.R57");
  std::string got;
  c.onData = [&](const uint8_t* b, size_t n) { got.append(reinterpret_cast<const char*>(b), n); };
  ASSERT_TRUE(c.fetch(1, 8000));
  c.tick(8300);
  EXPECT_EQ(line.sent.substr(line.sent.size() - 2), "1+");
  feed(c, "1234", 8400);
  c.tick(14000);
  EXPECT_EQ(c.failure(), pcside::UploadClient::Failure::ShortFile);
  EXPECT_EQ(got, "1234");
}

// A client through the handshake at 9600 baud, the catalogue sent at 6000 ms
// (after `before`, noise the logger's next "G" makes at another speed).
struct ReadyClient {
  Recorder line;
  pcside::UploadClient c{line, 5};
  std::string got;
  int64_t now = 0;
  explicit ReadyClient(const std::string& catalogue, const std::string& before = "") {
    c.onData = [&](const uint8_t* b, size_t n) { got.append(reinterpret_cast<const char*>(b), n); };
    c.start(0);
    feed(c, "$", 10);
    feed(c, "5", 500);
    feed(c, "G", 600);
    feed(c, "$", 700);
    if (!before.empty()) feed(c, before, 2000);
    feed(c, catalogue, 6000);
    at(6500);
  }
  void at(int64_t t) {
    for (; now < t; now += 10) c.tick(now);
    c.tick(now = t);
  }
  void in(const std::string& bytes) { feed(c, bytes, now); }
};

std::string entry(const std::string& field, long size) {
  char b[16];
  std::snprintf(b, sizeof b, "%9ld\n", size);
  return field + b;
}

TEST(PcSide, ACatalogueThatIsNotOne) {
  ReadyClient r("A.R57 12\n");
  EXPECT_EQ(r.c.phase(), pcside::UploadClient::Phase::AwaitingCatalogue);
  r.at(17000);
  EXPECT_EQ(r.c.failure(), pcside::UploadClient::Failure::BadCatalogue);
  EXPECT_NE(r.c.failureText().find("A.R57 12\\x0A"), std::string::npos) << r.c.failureText();
}

// Names are bytes: one that begins above ASCII, after noise, opens the
// catalogue; a line feed or a blank inside a name does not end its entry.
TEST(PcSide, EveryEntryTheLoggerSentWhateverItsNameHolds) {
  const std::string names[] = {
      "\x9B"
      "2J.R57     ",
      "\xe9T\xe9.R57     ", "A\nB.R57     ", "MY FILE.R57 "};
  std::string cat;
  for (const std::string& n : names) cat += entry(n, 22);
  ReadyClient r(cat + "+", "\xf3\x91\x80");
  ASSERT_EQ(r.c.phase(), pcside::UploadClient::Phase::Ready) << r.c.failureText();
  ASSERT_EQ(r.c.catalogue().size(), 4u);
  EXPECT_EQ(r.c.catalogue()[0].name,
            "\x9B"
            "2J.R57");
  EXPECT_EQ(r.c.catalogue()[1].name, "\xe9T\xe9.R57");
  EXPECT_EQ(r.c.catalogue()[2].name, "A\nB.R57");
  EXPECT_EQ(r.c.catalogue()[3].name, "MY");
  EXPECT_EQ(r.c.unaskedBytes(), 0);
}

// A logger that sends more than it announced, and bytes that come before a
// request: neither is ever part of a file; each is counted where it came.
TEST(PcSide, BytesThatCameUnaskedAreNeverAFile) {
  ReadyClient r(entry("BIG.R57     ", 10) + entry("NEXT.R57    ", 4) + "+" + "@@");
  ASSERT_EQ(r.c.phase(), pcside::UploadClient::Phase::Ready) << r.c.failureText();
  EXPECT_EQ(r.c.unaskedAfterCatalogue(), 2);

  ASSERT_TRUE(r.c.fetch(1, r.now));
  r.at(r.now + 100);
  r.in("xy");  // before the request: the line must go quiet first
  r.at(r.now + 299);
  EXPECT_EQ(r.line.sent.find("1+"), std::string::npos);
  r.at(r.now + 1);
  EXPECT_NE(r.line.sent.find("1+"), std::string::npos);
  EXPECT_EQ(r.c.phase(), pcside::UploadClient::Phase::Receiving);
  r.in("0123456789EXTRA");
  r.at(r.now + 100);
  r.in("!");
  r.at(r.now + 300);
  ASSERT_EQ(r.c.phase(), pcside::UploadClient::Phase::Ready);
  EXPECT_EQ(r.got, "0123456789");
  EXPECT_EQ(r.c.unaskedBeforeRequest(), 2);
  EXPECT_EQ(r.c.unaskedAfterFile(), 6);

  r.got.clear();
  r.in("zz");  // while Ready: before the next request
  ASSERT_TRUE(r.c.fetch(2, r.now));
  r.at(r.now + 300);
  r.in("next");
  r.at(r.now + 300);
  ASSERT_EQ(r.c.phase(), pcside::UploadClient::Phase::Ready);
  EXPECT_EQ(r.got, "next");
  EXPECT_EQ(r.c.unaskedBeforeRequest(), 2);
  EXPECT_EQ(r.c.unaskedAfterFile(), 0);
  EXPECT_EQ(r.c.unaskedBytes(), 2 + 2 + 6 + 2);
}

TEST(PcSide, ALineThatNeverGoesQuietIsGivenUp) {
  ReadyClient r(entry("A.R57       ", 3) + "+");
  ASSERT_TRUE(r.c.fetch(1, r.now));
  for (int i = 0; i < 120 && r.c.phase() == pcside::UploadClient::Phase::Settling; ++i) {
    r.in("~");
    r.at(r.now + 100);
  }
  EXPECT_EQ(r.c.failure(), pcside::UploadClient::Failure::NoisyLine);
  EXPECT_EQ(r.line.sent.find("1+"), std::string::npos);
  EXPECT_TRUE(r.got.empty());
}

}  // namespace
