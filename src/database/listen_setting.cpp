#include "database/listen_setting.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/file_io.h"
#include "platform/secret.h"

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
    if (word == "password-hash") out.password_hash = value;
    if (word == "password") out.password_hash = HashSecret(value);
  }
  return out;
}

std::string FormatListenSetting(const ListenSetting& setting) {
  std::string out =
      "# Quorvane's shared session port: \"listen HOST:PORT\", \"password-hash HASH\".\n";
  if (!setting.address.empty()) out += "listen " + setting.address + "\n";
  if (!setting.password_hash.empty()) out += "password-hash " + setting.password_hash + "\n";
  return out;
}

ListenSetting LoadListenSetting() {
  std::vector<uint8_t> bytes;
  std::string error;
  if (ReadFileBytes(kListenFileName, &bytes, &error, 64 * 1024) != ReadResult::kOk) return {};
  return ParseListenSetting(std::string(bytes.begin(), bytes.end()));
}

bool SaveListenSetting(const ListenSetting& setting, std::string* error) {
  if (!WriteFileAtomically(kListenFileName, FormatListenSetting(setting), error)) return false;
  if (chmod(kListenFileName, S_IRUSR | S_IWUSR) == 0) return true;
  *error = std::string("cannot make ") + kListenFileName + " private: " + std::strerror(errno);
  return false;
}

}  // namespace qv
