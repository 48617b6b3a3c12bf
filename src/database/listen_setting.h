#pragma once
// The shared session port's setting, kept beside QUORVANE.CFG in QUORVANE.LSN
// so that the configuration file keeps its layout:
//   listen HOST:PORT     the port opened at start (none: the session is not shared)
//   password WORD        asked of every client; needed off the loopback address
// Lines beginning with '#', blank lines and other keywords are ignored; a
// missing or unreadable file means no port.
#include <string>

namespace qv {

inline constexpr const char* kListenFileName = "QUORVANE.LSN";

struct ListenSetting {
  std::string address;
  std::string password;
};

ListenSetting ParseListenSetting(const std::string& text);
std::string FormatListenSetting(const ListenSetting& setting);
ListenSetting LoadListenSetting();
// Replaces QUORVANE.LSN atomically. False with *error when it cannot.
bool SaveListenSetting(const ListenSetting& setting, std::string* error);

}  // namespace qv
