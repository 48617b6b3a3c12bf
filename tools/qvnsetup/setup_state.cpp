#include "setup_state.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "line/session_port.h"
#include "platform/file_io.h"

namespace qv::setup {

std::string ListenProblem(const ListenSetting& listen) {
  if (listen.address.empty()) return "";
  const size_t colon = listen.address.rfind(':');
  const std::string port = colon == std::string::npos ? "" : listen.address.substr(colon + 1);
  if (colon == 0 || port.empty() || port.size() > 5 ||
      port.find_first_not_of("0123456789") != std::string::npos)
    return "the session port is HOST:PORT";
  std::string host = listen.address.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  if (!IsLoopbackHost(host) && listen.password.empty())
    return "other than a loopback address, the session port needs a password (--listen-password)";
  if (listen.password.find_first_of(" \t\r\n") != std::string::npos)
    return "the password is one word";
  return "";
}

bool LoadSetup(SetupState* state, std::string* error) {
  std::vector<uint8_t> bytes;
  state->config = ConfigValues();
  state->existed = false;
  switch (ReadFileBytes(kConfigFileName, &bytes, error, 64 * 1024)) {
    case ReadResult::kMissing:
      // A new configuration starts with colours on: terminals today draw them.
      state->config.AnsiOn = 1;
      break;
    case ReadResult::kError:
      *error = std::string(kConfigFileName) + ": " + *error;
      return false;
    case ReadResult::kOk:
      if (!ParseConfig(bytes, &state->config, error)) {
        *error = std::string(kConfigFileName) + " is damaged: " + *error;
        return false;
      }
      state->existed = true;
      break;
  }
  state->addresses = LoadLineAddresses();
  state->listen = state->listen_read = LoadListenSetting();
  return true;
}

bool SaveSetup(const SetupState& state, std::string* error) {
  LineAddressMap kept;
  for (const std::string& name : state.config.FileNames) {
    auto it = state.addresses.find(name);
    if (!name.empty() && it != state.addresses.end()) kept[name] = it->second;
  }
  if (!WriteFileAtomically(kConfigFileName, FormatConfig(state.config), error)) {
    *error = "Unable to save " + std::string(kConfigFileName) + ": " + *error;
    return false;
  }
  if (!SaveLineAddresses(kept, error)) {
    *error = "Unable to save " + std::string(kLineFileName) + ": " + *error;
    return false;
  }
  const bool same_port = state.listen.address == state.listen_read.address &&
                         state.listen.password == state.listen_read.password;
  if (!same_port && !SaveListenSetting(state.listen, error)) {
    *error = "Unable to save " + std::string(kListenFileName) + ": " + *error;
    return false;
  }
  return true;
}

int FindEntry(const SetupState& state, const std::string& name) {
  for (int i = 0; i < kMaxDataFiles; ++i)
    if (!name.empty() && state.config.FileNames[i] == name) return i + 1;
  return 0;
}

std::string SetEntry(SetupState* state, int n, const std::string& name) {
  if (n < 1 || n > kMaxDataFiles) return "entries are numbered 1 to 30";
  std::string& slot = state->config.FileNames[n - 1];
  if (name.empty()) {
    state->addresses.erase(slot);
    slot.clear();
    return "";
  }
  if (std::string problem = DataFileNameProblem(name); !problem.empty())
    return "\"" + name + "\": " + problem;
  if (int other = FindEntry(*state, name); other != 0 && other != n)
    return name + " is entry " + std::to_string(other) + " already";
  if (slot != name) {
    auto it = state->addresses.find(slot);
    if (it != state->addresses.end()) {
      std::string address = it->second;
      state->addresses.erase(it);
      state->addresses[name] = address;
    }
  }
  slot = name;
  return "";
}

std::string AddEntry(SetupState* state, const std::string& name, int* n) {
  *n = FindEntry(*state, name);
  if (*n != 0) return "";
  for (int i = 0; i < kMaxDataFiles; ++i)
    if (!EntryInUse(state->config.FileNames[i].c_str())) {
      std::string problem = SetEntry(state, i + 1, name);
      if (problem.empty()) *n = i + 1;
      return problem;
    }
  return "all 30 entries are in use";
}

std::string AddressProblem(const std::string& address) {
  if (address.empty()) return "";
  static const char* const kSchemes[] = {"telnet://", "tcp://", "serial:", "exec:"};
  for (const char* scheme : kSchemes)
    if (address.rfind(scheme, 0) == 0 && address.size() > std::strlen(scheme)) {
      if (address.find('\n') != std::string::npos) return "an address is one line";
      return "";
    }
  return "an address begins with telnet://, tcp://, serial: or exec:";
}

std::string SetAddress(SetupState* state, int n, const std::string& address) {
  if (n < 1 || n > kMaxDataFiles || !EntryInUse(state->config.FileNames[n - 1].c_str()))
    return "entry " + std::to_string(n) + " holds no data file";
  if (std::string problem = AddressProblem(address); !problem.empty()) return problem;
  const std::string& name = state->config.FileNames[n - 1];
  if (address.empty())
    state->addresses.erase(name);
  else
    state->addresses[name] = address;
  return "";
}

std::string AddressOf(const SetupState& state, int n) {
  auto it = state.addresses.find(state.config.FileNames[n - 1]);
  return it == state.addresses.end() ? "" : it->second;
}

void StartProgram(const char* self, const std::string& program,
                  const std::vector<std::string>& args, std::string* error) {
  std::string dir;
  std::string me = self ? self : "";
  if (me.find('/') != std::string::npos) {
    dir = me.substr(0, me.rfind('/') + 1);
  } else {
    char exe[4096];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
      std::string path(exe, static_cast<size_t>(n));
      dir = path.substr(0, path.rfind('/') + 1);
    }
  }
  std::string path = program.find('/') != std::string::npos ? program : dir + program;
  std::vector<std::string> given = args;
  std::vector<char*> argv = {path.data()};
  for (std::string& a : given) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(path.c_str(), argv.data());
  *error = "Unable to start " + path + ": " + std::strerror(errno);
}

}  // namespace qv::setup
