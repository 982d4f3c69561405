// For tests of the real machine, whose events come in real time: waiting
// for a condition, polled every millisecond.
#pragma once
#include <chrono>
#include <functional>
#include <thread>

// Repeats step until it returns true, for at most five seconds of real time.
inline bool within5s(const std::function<bool()>& step) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until) {
    if (step()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}
