/*
 * Builds the strings a scripted meter sends and drives the simulated machine through a logging run
 * by key presses. Steps are chained by screen text: each waits for the screen the next one starts
 * from, so the order is createFile, logData, startRecording, pause, exitStandBy. Results are
 * checked by reading the data file back and cutting it into records.
 */
#include "logging_rig.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/build.h"
#include "records/record_layout.h"

namespace {
// How this edition's meter writes its strings.
StringLayout layout() {
  return thisModel().layout;
}
}  // namespace

std::string meterString(int status, int field1, int field2) {
  char buf[40];
  if (layout() == StringLayout::Flo42) {
    // This layout has no place for status and drops signs: -100 and -12 give "T100 012".
    std::snprintf(buf, sizeof buf, "T%03d %03d\r\n", field1 < 0 ? -field1 : field1,
                  field2 < 0 ? -field2 : field2);
    return buf;
  }
  std::string s = "T";
  s += static_cast<char>(status);
  // The width of five includes the sign, so -103 becomes "-0103".
  std::snprintf(buf, sizeof buf, "%+05d", field1);
  s += buf;
  if (layout() == StringLayout::Vx42 || layout() == StringLayout::Vx57B ||
      layout() == StringLayout::Vx57D || layout() == StringLayout::Vx95) {
    std::snprintf(buf, sizeof buf, "%+05d", field2);
    s += buf;
  }
  return s + "\r\n";
}

int plainStatus() {
  // Vertical dipole (bit 5); conductivity range for the VX57 and VX57D (code 4 and up).
  if (layout() == StringLayout::Vx46) return 0x00 | 0x10;  // vertical, 10 m separation
  if (layout() == StringLayout::Vx57D || layout() == StringLayout::Vx57) return 0x20 | 0x04;
  return 0x20 | 0x01;
}

std::string dataSuffix() {
  return std::string(".") + thisModel().dataExtension;
}

LoggingRig::LoggingRig() : LoggingRig(SimMachine::defaultStart()) {}

LoggingRig::LoggingRig(int64_t localWallStartMs) : m(localWallStartMs) {
  // The machine takes ownership; meter only borrows, and dangles once another line replaces this
  // one on port 0.
  meter = m.attach(0, std::make_unique<ScriptedLine>("meter"));
}

void LoggingRig::meterSends(int64_t periodMs, std::function<std::string(int)> make) {
  // Without this the earlier stream would keep sending between the new strings.
  if (stream >= 0) meter->stopStream(stream);
  stream = meter->every(periodMs, std::move(make));
}

void LoggingRig::meterSendsPlain(int64_t periodMs) {
  meterSends(periodMs,
             [](int i) { return meterString(plainStatus(), -100 - (i % 50), -10 - i % 7); });
}

std::string LoggingRig::createFile() {
  m.start();
  m.waitForText("Monitoring");
  m.press(Key::Down);
  m.press(Key::Enter);
  m.waitForText("Create File");
  m.press(Key::Enter);
  m.waitForText("Create File Menu");
  m.press(Key::F1);
  m.waitForText("Acquiring Data");
  // Fixed, not read from the screen: a second file in the same run ends in B instead.
  return "030509A" + dataSuffix();
}

void LoggingRig::logData() {
  m.press(Key::Down, 3);
  m.press(Key::Enter);
  m.waitForText("STAND BY");
}

void LoggingRig::startRecording() {
  m.press(Key::Enter);
  m.waitForText("to pause");
}

bool LoggingRig::recordReadings(const std::string& name, size_t n) {
  startRecording();
  // The result is held so that the pause happens even after a timeout. n counts all readings in
  // the file, including those of earlier recordings.
  bool enough = waitForReadings(name, n);
  pause();
  return enough;
}

void LoggingRig::pause() {
  m.press('p');
  m.waitForText("STAND BY");
}

void LoggingRig::exitStandBy() {
  m.press(Key::F5);
  m.waitForText("Exit Logging");
  m.press('y');
  m.waitForText("Acquiring Data");
}

void LoggingRig::pauseAndExit() {
  pause();
  exitStandBy();
}

std::vector<std::string> LoggingRig::records(const std::string& name) const {
  std::string bytes = m.readFile(name);
  std::vector<std::string> out;
  EXPECT_EQ(bytes.size() % 22, 0u) << "the file is not made of whole records";
  // A partial tail is left out: 50 bytes give two records, and an empty file gives none.
  for (size_t i = 0; i + 22 <= bytes.size(); i += 22) out.push_back(bytes.substr(i, 22));
  return out;
}

std::vector<std::string> LoggingRig::readingsOf(const std::vector<std::string>& records) {
  std::vector<std::string> out;
  for (auto& r : records)
    if (isReadingKind(r[0])) out.push_back(r);
  return out;
}

size_t LoggingRig::readingsIn(const std::string& name) const {
  size_t n = 0;
  for (auto& r : records(name))
    if (isReadingKind(r[0])) ++n;
  return n;
}

bool LoggingRig::waitForReadings(const std::string& name, size_t n, int64_t limitMs) {
  // The file is read afresh at each check.
  return m.waitUntil([&] { return readingsIn(name) >= n; }, limitMs,
                     std::to_string(n) + " readings in " + name);
}
