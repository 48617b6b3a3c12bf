#pragma once
// The parts of a line address: "telnet://host[:port]", "tcp://host:port",
// "serial:/dev/DEVICE[?baud=N]", "exec:COMMAND". IPv6 hosts go in brackets.
#include <cstdint>
#include <string>

namespace qv {

struct LineAddress {
  enum class Kind { kTelnet, kTcp, kSerial, kExec };
  Kind kind = Kind::kTcp;
  std::string host;     // telnet, tcp (without brackets)
  std::string port;     // telnet, tcp: decimal 1 to 65535
  std::string device;   // serial
  int32_t baud = -1;    // serial: the rate given with "?baud=", -1 when none
  std::string command;  // exec
};

inline constexpr char kDefaultTelnetPort[] = "23";

// False with *error set to a sentence naming the address when it is not one.
bool ParseLineAddress(const std::string& address, LineAddress* out, std::string* error);

}  // namespace qv
