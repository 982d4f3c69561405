// A logging run driven like an operator drives it, with a scripted meter on
// COM1: helpers shared by the logging scenario tests.
#pragma once
#include <string>
#include <vector>

#include "scripted_line.h"
#include "sim_machine.h"

// A reading string of the build's model: "T", the status character, the
// numeric fields ("%+05d"), CR LF. FLO42: "T", thickness digits, a blank,
// in-phase digits.
std::string meterString(int status, int field1, int field2 = 0);
// The status character of a plain conductivity reading for the model
// (vertical dipole, range code of a conductivity reading).
int plainStatus();
// The data file extension of the build (".R57", ...).
std::string dataSuffix();

struct LoggingRig {
  SimMachine m;
  ScriptedLine* meter = nullptr;
  int stream = -1;

  LoggingRig();
  explicit LoggingRig(int64_t localWallStartMs);  // the machine's clock starts there
  // The meter sends make(i) every periodMs from now on.
  void meterSends(int64_t periodMs, std::function<std::string(int)> make);
  void meterSendsPlain(int64_t periodMs = 100);
  // From the main menu: Acquiring Data, Create File, F1; returns the file name on disk.
  std::string createFile();
  // From the Acquire Data menu: LOG DATA, then waits for the stand-by screen.
  void logData();
  // Enter in stand-by, then waits for the recording screen.
  void startRecording();
  // Enter, then waits for n readings in the file and pauses: Stand-by again.
  bool recordReadings(const std::string& name, size_t n);
  // The pause key (any key): Stand-by.
  void pause();
  // F5, Y in Stand-by: back in the Acquire Data menu.
  void exitStandBy();
  void pauseAndExit();
  // Records of a data file, 22 bytes each (with the line feed).
  std::vector<std::string> records(const std::string& name) const;
  size_t readingsIn(const std::string& name) const;
  // The reading records among records (place letters "T" and "2".."6").
  static std::vector<std::string> readingsOf(const std::vector<std::string>& records);
  bool waitForReadings(const std::string& name, size_t n, int64_t limitMs = 20000);
};
