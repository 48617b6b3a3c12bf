#pragma once
// Waiting on real descriptors in tests: poll() for events, each wait bounded
// so that a broken test fails instead of hanging.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "line/line.h"

namespace linetest {

inline constexpr int kWaitMs = 5000;

// Waits for fd to become readable (or hung up); false after kWaitMs.
inline bool WaitReadable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, kWaitMs) > 0;
}

struct LineRead {
  std::string text;
  bool ended = false;  // Read returned -1
};

// Reads from the line until the text contains `want` (or, with want empty,
// until the line ends), or kWaitMs pass without an event.
inline LineRead ReadLineUntil(qv::Line& line, const std::string& want) {
  LineRead got;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!want.empty() && got.text.find(want) != std::string::npos) return got;
    uint8_t buf[512];
    long n = line.Read(buf, sizeof buf);
    if (n < 0) {
      got.ended = true;
      return got;
    }
    if (n > 0) {
      got.text.append(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
      continue;
    }
    if (line.Fd() < 0 || !WaitReadable(line.Fd())) break;
  }
  return got;
}

// Reads raw bytes from fd until they contain `want`, the far end closes, or
// kWaitMs pass without an event.
inline std::string ReadFdUntil(int fd, const std::string& want) {
  std::string got;
  size_t from = 0;  // where `want` may start in what is still unsearched
  while (got.find(want, from) == std::string::npos && WaitReadable(fd)) {
    from = got.size() > want.size() ? got.size() - want.size() : 0;
    char buf[65536];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

}  // namespace linetest
