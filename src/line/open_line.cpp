#include "line/line.h"
#include "line/line_address.h"
#include "line/transports.h"

namespace qv {

std::unique_ptr<Line> OpenLine(const std::string& address, int32_t baud, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  LineAddress a;
  if (!ParseLineAddress(address, &a, error)) return nullptr;
  switch (a.kind) {
    case LineAddress::Kind::kTelnet:
      return OpenTelnetLine(a.host, a.port, address, error);
    case LineAddress::Kind::kTcp:
      return OpenTcpLine(a.host, a.port, address, error);
    case LineAddress::Kind::kSerial:
      // A serial device stands behind a UART of the serial driver.
      (void)baud;
      *error = "Line \"" + address + "\" is a serial device: it opens through the serial port.";
      return nullptr;
    case LineAddress::Kind::kExec:
      return OpenExecLine(a.command, address, error);
  }
  return nullptr;
}

}  // namespace qv
