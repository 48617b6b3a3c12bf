#pragma once
// A serial device through termios: raw, local (no carrier needed), 8N1 at the
// configured rate, or the device's own rate and format when the rate is 0.
// Closing never hangs up: HUPCL is kept off so that DTR stays up.
#include <cstdint>

#include "line/fd_line.h"

namespace qv {

// The termios speed for a rate (11 stands for 115200), or 0 when there is none.
unsigned SerialSpeed(int32_t baud);

class SerialLine : public FdLine {
 public:
  explicit SerialLine(int fd) : FdLine(fd, false) {}
  ~SerialLine() override { Release(); }
  void Release() override;
};

}  // namespace qv
