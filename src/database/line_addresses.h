#pragma once
// The line address of each data file (telnet://host:port, tcp://host:port,
// serial:/dev/..., exec:COMMAND), kept beside QUORVANE.CFG in QUORVANE.LIN so
// that the configuration file keeps its layout. One line per data file: the
// data file's name, one blank, the address. Lines beginning with '#' and blank
// lines are ignored; a missing or unreadable file means no addresses.
#include <map>
#include <string>

namespace qv {

inline constexpr const char* kLineFileName = "QUORVANE.LIN";

using LineAddressMap = std::map<std::string, std::string>;  // data-file name -> address

LineAddressMap ParseLineAddresses(const std::string& text);
std::string FormatLineAddresses(const LineAddressMap& addresses);
LineAddressMap LoadLineAddresses();
// Replaces QUORVANE.LIN atomically. False with *error when it cannot.
bool SaveLineAddresses(const LineAddressMap& addresses, std::string* error);

// The address given on the command line (--line), or "".
inline std::string LineOverride;

// The address the line opens: the command line's, else the chosen data file's
// from QUORVANE.LIN, else the configured serial port (Port 0..3 as
// /dev/ttyS0..3, at Baud when it is not 0).
std::string ChosenLineAddress();

}  // namespace qv
