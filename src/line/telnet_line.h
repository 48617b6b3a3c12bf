#pragma once
// A TCP connection that speaks telnet: what the server sends is decoded and
// answered as it is read, what we send is escaped.
#include <string>

#include "line/fd_line.h"
#include "line/telnet_protocol.h"

namespace qv {

class TelnetLine : public FdLine {
 public:
  // Takes a connected socket and sends the opening requests.
  explicit TelnetLine(int fd);
  long Read(uint8_t* buf, size_t size) override;
  bool Write(const uint8_t* buf, size_t size) override;

  const TelnetProtocol& protocol() const { return protocol_; }

 private:
  TelnetProtocol protocol_;
  std::string data_, reply_, out_;
};

}  // namespace qv
