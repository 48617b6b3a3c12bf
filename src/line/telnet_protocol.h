#pragma once
// The client side of the telnet protocol as a pure state machine: bytes from
// the server go in, game data and our answers come out. It asks for BINARY
// both ways and SUPPRESS-GO-AHEAD, lets the server echo, answers TERMINAL-TYPE
// with "ANSI" and reports a window of 80 x 25; every other option is refused.
// Only changes of state are answered, so two peers can never loop.
// As a server (the session port) it offers to echo and to suppress go-ahead,
// asks for BINARY both ways and refuses every other option.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

namespace telnet {
inline constexpr uint8_t kSe = 240;
inline constexpr uint8_t kNop = 241;
inline constexpr uint8_t kGoAhead = 249;
inline constexpr uint8_t kSb = 250;
inline constexpr uint8_t kWill = 251;
inline constexpr uint8_t kWont = 252;
inline constexpr uint8_t kDo = 253;
inline constexpr uint8_t kDont = 254;
inline constexpr uint8_t kIac = 255;

inline constexpr uint8_t kBinary = 0;
inline constexpr uint8_t kEcho = 1;
inline constexpr uint8_t kSuppressGoAhead = 3;
inline constexpr uint8_t kTerminalType = 24;
inline constexpr uint8_t kNaws = 31;

inline constexpr uint8_t kIs = 0;
inline constexpr uint8_t kSend = 1;

inline constexpr char kTerminalName[] = "ANSI";
inline constexpr uint16_t kWindowWidth = 80;
inline constexpr uint16_t kWindowHeight = 25;
// Longest subnegotiation kept; longer ones are read to their end and dropped.
inline constexpr size_t kMaxSubnegotiation = 64;
}  // namespace telnet

class TelnetProtocol {
 public:
  enum class Role : uint8_t { kClient, kServer };
  explicit TelnetProtocol(Role role = Role::kClient) : role_(role) {}

  // The requests to send as soon as the connection is open.
  std::string Start();
  // Decodes bytes from the server: game data is appended to *data, what we
  // must answer to *reply. Sequences may be split anywhere across calls.
  void Receive(const uint8_t* in, size_t size, std::string* data, std::string* reply);
  // Encodes game bytes for the server: IAC doubled, and outside binary mode a
  // CR followed by NUL.
  void Encode(const uint8_t* in, size_t size, std::string* out) const;

  // Whether an option is in effect on our side (WILL) or the server's (DO).
  bool LocalOn(uint8_t option) const { return local_[option] == Q::kYes; }
  bool RemoteOn(uint8_t option) const { return remote_[option] == Q::kYes; }

 private:
  // Option states after RFC 1143 (without its queue): on, off, or asked for.
  enum class Q : uint8_t { kNo, kYes, kWantNo, kWantYes };
  enum class State : uint8_t { kData, kIac, kVerb, kSbOption, kSbData, kSbIac };

  void Byte(uint8_t b, std::string* data, std::string* reply);
  void Data(uint8_t b, std::string* data);
  void Negotiate(uint8_t verb, uint8_t option, std::string* reply);
  void LocalDo(uint8_t option, std::string* reply);
  void LocalDont(uint8_t option, std::string* reply);
  void RemoteWill(uint8_t option, std::string* reply);
  void RemoteWont(uint8_t option, std::string* reply);
  void LocalEnabled(uint8_t option, std::string* reply);
  void Subnegotiation(std::string* reply);
  bool LocalSupported(uint8_t option) const;
  bool RemoteSupported(uint8_t option) const;

  Role role_;
  Q local_[256] = {};
  Q remote_[256] = {};
  State state_ = State::kData;
  uint8_t verb_ = 0;
  uint8_t sb_option_ = 0;
  uint8_t sb_[telnet::kMaxSubnegotiation] = {};
  size_t sb_len_ = 0;
  bool sb_overflow_ = false;
  bool after_cr_ = false;
};

}  // namespace qv
