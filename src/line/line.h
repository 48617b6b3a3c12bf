#pragma once
// A byte stream to the BBS: a serial device, a telnet or raw TCP connection,
// or a child program on a pseudo-terminal. The serial driver moves what arrives
// into its receive ring and sends through Write.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qv {

class Line {
 public:
  virtual ~Line() = default;
  // Descriptor to poll() for incoming bytes, or -1 when there is none.
  virtual int Fd() const = 0;
  // Never blocks. Returns the number of bytes stored (> 0), 0 when nothing is
  // waiting, -1 once the peer has closed the stream (and on every call after).
  virtual long Read(uint8_t* buf, size_t size) = 0;
  // Sends size bytes without blocking: what the system does not take at once
  // is queued for Flush, up to a bound; a peer that takes nothing more is not
  // waited for, and beyond the bound its bytes are dropped. False when the
  // stream is closed.
  virtual bool Write(const uint8_t* buf, size_t size) = 0;
  // Hands queued bytes to the system as far as it takes them, without
  // blocking. True while bytes are still queued (poll Fd() for POLLOUT).
  virtual bool Flush() { return false; }
  // Lets go of the line without hanging up where the medium allows it (a
  // serial line keeps DTR up so that the modem keeps the call).
  virtual void Release() {}
};

// Opens a line from an address: "telnet://host:port", "tcp://host:port",
// "serial:/dev/ttyS0" (optionally "serial:/dev/ttyS0?baud=2400"), or
// "exec:COMMAND". On failure returns nullptr and sets *error to a sentence
// that names the address and the system's reason.
std::unique_ptr<Line> OpenLine(const std::string& address, int32_t baud, std::string* error);
// The last OpenLine of a network address failed because the player pressed
// ESC (or a termination signal came) while it connected.
inline bool LineOpenCancelled = false;

}  // namespace qv
