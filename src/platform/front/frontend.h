// The front ends that show the field computer's screen and read its keys.
#pragma once
#include <memory>
#include <string>

#include "platform/machine/machine.h"

namespace pc {

struct LaunchOptions {
  std::string com[4];     // endpoint texts from --com1= .. --com4=
  bool comNamed[4] = {};  // the operator named the port's endpoint (else a default)
  bool headless = false;
  int zoom = 1;  // terminal cells a screen cell gets in graphics mode (screen_picture.h)
  // The terminal line's speed in baud, which paints are paced for; 0: the
  // terminal's own where it has one (a serial line), else 9600.
  long lineBaud = 0;
  // The program's name, for the terminal's title.
  std::string program;
};

// A real-time machine shown in the terminal (ncursesw).
std::unique_ptr<Backend> makeTerminalBackend(const LaunchOptions& options, std::string* error);
// A real-time machine without a screen: keys are read from standard input.
std::unique_ptr<Backend> makeHeadlessBackend(const LaunchOptions& options, std::string* error);
// Restores the terminal of a terminal backend (also safe to call for others).
void shutdownFrontEnd();
// The exit status the front end's end gives: 1 where the operator ended the
// program on the screen that says the terminal is too small (the terminal
// could not be used, which a script calling the program needs to know),
// else 0.
int frontEndExitStatus();

// Writes a PNG of the exact screen: the framebuffer in graphics mode, else the
// text cells drawn with the CGA glyphs.
bool writeScreenshot(const std::string& path, std::string* error);

}  // namespace pc
