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
      return OpenSerialLine(a.device, a.baud >= 0 ? a.baud : baud, address, error);
    case LineAddress::Kind::kExec:
      return OpenExecLine(a.command, address, error);
  }
  return nullptr;
}

}  // namespace qv
