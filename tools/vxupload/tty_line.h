// The PC's serial device for vxupload: a terminal device (serial port, USB
// adapter, pseudo-terminal) opened raw, 8 data bits, no parity, one stop
// bit, no flow control, and locked against a second program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "pcside/upload_client.h"

class TtyLine : public pcside::Line {
 public:
  ~TtyLine() override;
  // Opens the device at 9600 baud; false with the reason in error.
  bool open(const std::string& path, std::string* error);
  // Whether the device takes this speed (it is left at 9600 baud).
  bool takes(int baud);
  // Bytes that arrive within timeoutMs; 0 when none; -1 when the device failed.
  long receive(uint8_t* buf, size_t n, int timeoutMs);
  // Whatever went wrong with the device, for messages.
  const std::string& error() const { return error_; }
  bool failed() const { return !error_.empty(); }

  void send(const std::string& bytes) override;
  void setSpeed(int baud) override;

 private:
  bool apply(int baud);
  void drain();

  int fd_ = -1;
  std::string path_;
  std::string error_;
};
