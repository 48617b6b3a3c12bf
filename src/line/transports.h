#pragma once
// The transports behind OpenLine, one file each. `address` is the whole line
// address, for error sentences; on failure each returns nullptr and sets *error.
#include <cstdint>
#include <memory>
#include <string>

#include "line/line.h"

namespace qv {

// A TCP connection to host:port (IPv4 or IPv6), non-blocking, or -1. While
// the connection is made the keyboard is read: ESC, like a termination
// signal, gives up ("cancelled").
int ConnectTcp(const std::string& host, const std::string& port, const std::string& address,
               std::string* error);

std::unique_ptr<Line> OpenTcpLine(const std::string& host, const std::string& port,
                                  const std::string& address, std::string* error);
std::unique_ptr<Line> OpenTelnetLine(const std::string& host, const std::string& port,
                                     const std::string& address, std::string* error);
std::unique_ptr<Line> OpenExecLine(const std::string& command, const std::string& address,
                                   std::string* error);

}  // namespace qv
