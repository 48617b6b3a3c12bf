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
  // Sends size bytes (blocking until handed to the system). False when the
  // stream is closed.
  virtual bool Write(const uint8_t* buf, size_t size) = 0;
  // Lets go of the line without hanging up where the medium allows it (a
  // serial line keeps DTR up so that the modem keeps the call).
  virtual void Release() {}
};

// Opens a line from an address: "telnet://host:port", "tcp://host:port",
// "serial:/dev/ttyS0" (optionally "serial:/dev/ttyS0?baud=2400"), or
// "exec:COMMAND". On failure returns nullptr and sets *error to a sentence
// that names the address and the system's reason.
std::unique_ptr<Line> OpenLine(const std::string& address, int32_t baud, std::string* error);

}  // namespace qv
