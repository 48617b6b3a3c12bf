#include "database/listen_setting.h"

#include <cstdint>
#include <vector>

#include "platform/file_io.h"

namespace qv {

namespace {

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

}  // namespace

ListenSetting ParseListenSetting(const std::string& text) {
  ListenSetting out;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    const size_t blank = line.find_first_of(" \t");
    if (blank == std::string::npos) continue;
    const std::string word = line.substr(0, blank), value = Trim(line.substr(blank));
    if (word == "listen") out.address = value;
    if (word == "password") out.password = value;
  }
  return out;
}

std::string FormatListenSetting(const ListenSetting& setting) {
  std::string out = "# Quorvane's shared session port: \"listen HOST:PORT\", \"password WORD\".\n";
  if (!setting.address.empty()) out += "listen " + setting.address + "\n";
  if (!setting.password.empty()) out += "password " + setting.password + "\n";
  return out;
}

ListenSetting LoadListenSetting() {
  std::vector<uint8_t> bytes;
  std::string error;
  if (ReadFileBytes(kListenFileName, &bytes, &error, 64 * 1024) != ReadResult::kOk) return {};
  return ParseListenSetting(std::string(bytes.begin(), bytes.end()));
}

bool SaveListenSetting(const ListenSetting& setting, std::string* error) {
  return WriteFileAtomically(kListenFileName, FormatListenSetting(setting), error);
}

}  // namespace qv
