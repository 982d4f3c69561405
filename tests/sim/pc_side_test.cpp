// The PC's side of the upload protocol as plain functions and a state
// machine fed by hand.
#include <gtest/gtest.h>

#include <string>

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

TEST(PcSide, SafeFileNames) {
  for (const char* ok : {"0305A.R57", "A-B.R57", "$DATA.R57"})
    EXPECT_TRUE(pcside::safeFileName(ok, nullptr)) << ok;
  // The length of 3 keeps the NUL inside the string; built from the bare literal it would end at
  // "A" and test nothing.
  const std::string bad[] = {"",         ".",    "..",   "../X.R57",
                             "A/B",      "A\\B", "X..Y", std::string("A\0B", 3),
                             "A\x1b[2J", "A\x7f"};
  for (const std::string& b : bad) EXPECT_FALSE(pcside::safeFileName(b, nullptr)) << b;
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
  // The 1 given to the constructor goes out behind "C"; the logger's 2 later leads to the trial at
  // 57600.
  c.tick(250);
  EXPECT_EQ(line.sent, "$$CC1");
  feed(c, "2", 900);
  EXPECT_EQ(c.phase(), pcside::UploadClient::Phase::AwaitingTrial);
  feed(c, "2G", 1000);
  EXPECT_EQ(line.sent, "$$CC1$$D$");
  EXPECT_EQ(line.speeds, std::vector<int>{57600});
  // The stray byte before "$" must not spoil the trial.
  feed(c, "\xf3$", 1400);
  EXPECT_EQ(line.sent.back(), '#');
  feed(c, "$", 1500);
  EXPECT_EQ(line.sent.substr(line.sent.size() - 2), "##");
  // Six characters of name, 14 spaces and "7" make the 21 of a catalogue line; "+" ends the list.
  feed(c, "$X.R57" + std::string(14, ' ') + "7\n+", 7000);
  ASSERT_EQ(c.phase(), pcside::UploadClient::Phase::Ready);
  ASSERT_EQ(c.catalogue().size(), 1u);
  EXPECT_EQ(c.catalogue()[0].name, "$X.R57");
  std::string got;
  c.onData = [&](const uint8_t* b, size_t n) { got.append(reinterpret_cast<const char*>(b), n); };
  ASSERT_TRUE(c.fetch(1, 8000));
  EXPECT_EQ(line.sent.substr(line.sent.size() - 2), "1+");
  // Four of the seven bytes arrive, then 5900 ms of silence end the transfer. The four have still
  // gone to onData.
  feed(c, "1234", 8100);
  c.tick(14000);
  EXPECT_EQ(c.failure(), pcside::UploadClient::Failure::ShortFile);
  EXPECT_EQ(got, "1234");
}

TEST(PcSide, ACatalogueThatIsNotOne) {
  Recorder line;
  pcside::UploadClient c(line, 5);
  c.start(0);
  feed(c, "$", 10);
  feed(c, "5", 500);
  feed(c, "G", 600);
  feed(c, "$", 700);
  // With 8 characters the line is too short for an entry, and the failure text quotes it.
  feed(c, "A.R57 12\n", 6000);
  EXPECT_EQ(c.failure(), pcside::UploadClient::Failure::BadCatalogue);
  EXPECT_NE(c.failureText().find("A.R57 12"), std::string::npos);
}

}  // namespace
