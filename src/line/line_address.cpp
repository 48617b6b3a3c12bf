#include "line/line_address.h"

#include <string_view>

namespace qv {

namespace {

std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Decimal digits only, value within [lo, hi].
bool ParseNumber(std::string_view s, long lo, long hi, long* value) {
  if (s.empty() || s.size() > 9) return false;
  long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  *value = v;
  return true;
}

bool ParseHostPort(const std::string& address, std::string_view rest, bool port_required,
                   LineAddress* out, std::string* error) {
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  std::string_view host = rest, port;
  if (StartsWith(rest, "[")) {
    size_t close = rest.find(']');
    if (close == std::string_view::npos) {
      *error = "Missing ']' after the IPv6 host in line address " + Quoted(address) + ".";
      return false;
    }
    host = rest.substr(1, close - 1);
    std::string_view after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') {
        *error = "Unexpected text after the host in line address " + Quoted(address) + ".";
        return false;
      }
      port = after.substr(1);
      if (port.empty()) port = "?";  // "host:" is a bad port, not a missing one
    }
  } else if (size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
    if (rest.find(':') != colon) {
      *error = "Put the IPv6 host in brackets in line address " + Quoted(address) + ".";
      return false;
    }
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (port.empty()) port = "?";
  }
  if (host.empty()) {
    *error = "No host in line address " + Quoted(address) + ".";
    return false;
  }
  if (port.empty()) {
    if (port_required) {
      *error = "No port in line address " + Quoted(address) + " (use HOST:PORT).";
      return false;
    }
    port = kDefaultTelnetPort;
  }
  long value = 0;
  if (!ParseNumber(port, 1, 65535, &value)) {
    *error = "Bad port " + Quoted(std::string(port)) + " in line address " + Quoted(address) +
             " (use a number from 1 to 65535).";
    return false;
  }
  out->host = std::string(host);
  out->port = std::to_string(value);
  return true;
}

bool ParseSerial(const std::string& address, std::string_view rest, LineAddress* out,
                 std::string* error) {
  std::string_view device = rest, options;
  if (size_t q = rest.find('?'); q != std::string_view::npos) {
    device = rest.substr(0, q);
    options = rest.substr(q + 1);
  }
  if (device.empty()) {
    *error = "No device in line address " + Quoted(address) + " (use serial:/dev/DEVICE).";
    return false;
  }
  out->device = std::string(device);
  if (options.empty()) return true;
  long baud = 0;
  if (!StartsWith(options, "baud=") || !ParseNumber(options.substr(5), 0, 4000000, &baud)) {
    *error = "Bad option " + Quoted(std::string(options)) + " in line address " + Quoted(address) +
             " (use ?baud=RATE).";
    return false;
  }
  out->baud = static_cast<int32_t>(baud);
  return true;
}

}  // namespace

bool ParseLineAddress(const std::string& address, LineAddress* out, std::string* error) {
  *out = LineAddress{};
  std::string_view a = address;
  if (StartsWith(a, "telnet://")) {
    out->kind = LineAddress::Kind::kTelnet;
    return ParseHostPort(address, a.substr(9), false, out, error);
  }
  if (StartsWith(a, "tcp://")) {
    out->kind = LineAddress::Kind::kTcp;
    return ParseHostPort(address, a.substr(6), true, out, error);
  }
  if (StartsWith(a, "serial:")) {
    out->kind = LineAddress::Kind::kSerial;
    return ParseSerial(address, a.substr(7), out, error);
  }
  if (StartsWith(a, "exec:")) {
    out->kind = LineAddress::Kind::kExec;
    out->command = address.substr(5);
    if (out->command.find_first_not_of(" \t") == std::string::npos) {
      *error = "No command in line address " + Quoted(address) + " (use exec:COMMAND).";
      return false;
    }
    return true;
  }
  *error = "Unknown line address " + Quoted(address) +
           " (use telnet://HOST:PORT, tcp://HOST:PORT, serial:/dev/DEVICE or exec:COMMAND).";
  return false;
}

}  // namespace qv
