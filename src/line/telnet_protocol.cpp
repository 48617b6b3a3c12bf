#include "line/telnet_protocol.h"

#include <cstring>

namespace qv {

using namespace telnet;

namespace {

void Send(std::string* out, uint8_t verb, uint8_t option) {
  out->push_back(static_cast<char>(kIac));
  out->push_back(static_cast<char>(verb));
  out->push_back(static_cast<char>(option));
}

// Appends a subnegotiation value byte, doubling IAC.
void SbByte(std::string* out, uint8_t b) {
  out->push_back(static_cast<char>(b));
  if (b == kIac) out->push_back(static_cast<char>(kIac));
}

}  // namespace

bool TelnetProtocol::LocalSupported(uint8_t option) const {
  if (role_ == Role::kServer)
    return option == kBinary || option == kSuppressGoAhead || option == kEcho;
  return option == kBinary || option == kSuppressGoAhead || option == kTerminalType ||
         option == kNaws;
}

bool TelnetProtocol::RemoteSupported(uint8_t option) const {
  if (role_ == Role::kServer) return option == kBinary || option == kSuppressGoAhead;
  return option == kBinary || option == kSuppressGoAhead || option == kEcho;
}

std::string TelnetProtocol::Start() {
  std::string out;
  for (uint8_t option : {kBinary, kSuppressGoAhead}) {
    local_[option] = Q::kWantYes;
    Send(&out, kWill, option);
    remote_[option] = Q::kWantYes;
    Send(&out, kDo, option);
  }
  if (role_ == Role::kServer) {  // the client's keys are not echoed by the client
    local_[kEcho] = Q::kWantYes;
    Send(&out, kWill, kEcho);
  }
  return out;
}

void TelnetProtocol::Receive(const uint8_t* in, size_t size, std::string* data,
                             std::string* reply) {
  for (size_t i = 0; i < size; ++i) Byte(in[i], data, reply);
}

void TelnetProtocol::Byte(uint8_t b, std::string* data, std::string* reply) {
  switch (state_) {
    case State::kData:
      if (b == kIac) {
        state_ = State::kIac;
      } else {
        Data(b, data);
      }
      return;
    case State::kIac:
      state_ = State::kData;
      if (b == kIac) {
        Data(b, data);
      } else if (b >= kWill) {
        verb_ = b;
        state_ = State::kVerb;
      } else if (b == kSb) {
        state_ = State::kSbOption;
      }
      // Other commands (NOP, GA, DM, AYT, ...) carry nothing for us.
      return;
    case State::kVerb:
      state_ = State::kData;
      Negotiate(verb_, b, reply);
      return;
    case State::kSbOption:
      sb_option_ = b;
      sb_len_ = 0;
      sb_overflow_ = false;
      state_ = State::kSbData;
      return;
    case State::kSbData:
      if (b == kIac) {
        state_ = State::kSbIac;
      } else if (sb_len_ < kMaxSubnegotiation) {
        sb_[sb_len_++] = b;
      } else {
        sb_overflow_ = true;
      }
      return;
    case State::kSbIac:
      if (b == kIac) {
        state_ = State::kSbData;
        if (sb_len_ < kMaxSubnegotiation) {
          sb_[sb_len_++] = b;
        } else {
          sb_overflow_ = true;
        }
        return;
      }
      if (b == kSe) {
        state_ = State::kData;
        Subnegotiation(reply);
        return;
      }
      // A command inside a subnegotiation: the server lost its SE. Drop what
      // was collected and read the command as one.
      state_ = State::kIac;
      Byte(b, data, reply);
      return;
  }
}

void TelnetProtocol::Data(uint8_t b, std::string* data) {
  bool drop = after_cr_ && b == 0;  // CR NUL is a bare CR
  after_cr_ = b == '\r';
  if (!drop) data->push_back(static_cast<char>(b));
}

void TelnetProtocol::Negotiate(uint8_t verb, uint8_t option, std::string* reply) {
  switch (verb) {
    case kDo:
      LocalDo(option, reply);
      break;
    case kDont:
      LocalDont(option, reply);
      break;
    case kWill:
      RemoteWill(option, reply);
      break;
    case kWont:
      RemoteWont(option, reply);
      break;
  }
}

void TelnetProtocol::LocalDo(uint8_t option, std::string* reply) {
  switch (local_[option]) {
    case Q::kNo:
      if (!LocalSupported(option)) {
        Send(reply, kWont, option);
        return;
      }
      local_[option] = Q::kYes;
      Send(reply, kWill, option);
      LocalEnabled(option, reply);
      return;
    case Q::kYes:
      return;
    case Q::kWantNo:
      local_[option] = Q::kNo;
      return;
    case Q::kWantYes:
      local_[option] = Q::kYes;
      LocalEnabled(option, reply);
      return;
  }
}

void TelnetProtocol::LocalDont(uint8_t option, std::string* reply) {
  if (local_[option] == Q::kYes) Send(reply, kWont, option);
  local_[option] = Q::kNo;
}

void TelnetProtocol::RemoteWill(uint8_t option, std::string* reply) {
  switch (remote_[option]) {
    case Q::kNo:
      if (RemoteSupported(option)) {
        remote_[option] = Q::kYes;
        Send(reply, kDo, option);
      } else {
        Send(reply, kDont, option);
      }
      return;
    case Q::kYes:
      return;
    case Q::kWantNo:
      remote_[option] = Q::kNo;
      return;
    case Q::kWantYes:
      remote_[option] = Q::kYes;
      return;
  }
}

void TelnetProtocol::RemoteWont(uint8_t option, std::string* reply) {
  if (remote_[option] == Q::kYes) Send(reply, kDont, option);
  remote_[option] = Q::kNo;
}

void TelnetProtocol::LocalEnabled(uint8_t option, std::string* reply) {
  if (option != kNaws) return;
  reply->push_back(static_cast<char>(kIac));
  reply->push_back(static_cast<char>(kSb));
  reply->push_back(static_cast<char>(kNaws));
  SbByte(reply, kWindowWidth >> 8);
  SbByte(reply, kWindowWidth & 0xFF);
  SbByte(reply, kWindowHeight >> 8);
  SbByte(reply, kWindowHeight & 0xFF);
  reply->push_back(static_cast<char>(kIac));
  reply->push_back(static_cast<char>(kSe));
}

void TelnetProtocol::Subnegotiation(std::string* reply) {
  if (sb_overflow_ || sb_option_ != kTerminalType || !LocalOn(kTerminalType)) return;
  if (sb_len_ != 1 || sb_[0] != kSend) return;
  reply->push_back(static_cast<char>(kIac));
  reply->push_back(static_cast<char>(kSb));
  reply->push_back(static_cast<char>(kTerminalType));
  reply->push_back(static_cast<char>(kIs));
  reply->append(kTerminalName);
  reply->push_back(static_cast<char>(kIac));
  reply->push_back(static_cast<char>(kSe));
}

void TelnetProtocol::Encode(const uint8_t* in, size_t size, std::string* out) const {
  const bool binary = LocalOn(kBinary);
  const char* at = reinterpret_cast<const char*>(in);
  const char* const end = at + size;
  // Runs up to the next byte that needs a second one after it.
  while (at < end) {
    const char* special = static_cast<const char*>(std::memchr(at, kIac, end - at));
    if (!binary) {
      const char* limit = special ? special : end;
      if (const void* cr = std::memchr(at, '\r', limit - at))
        special = static_cast<const char*>(cr);
    }
    const char* run_end = special ? special + 1 : end;
    out->append(at, run_end);
    if (special)
      out->push_back(*special == static_cast<char>(kIac) ? static_cast<char>(kIac) : '\0');
    at = run_end;
  }
}

}  // namespace qv
