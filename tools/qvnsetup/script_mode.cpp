#include "script_mode.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "database/config_settings.h"
#include "line_check.h"
#include "setup_state.h"

namespace qv::setup {

namespace {

bool Split(const std::string& arg, std::string* left, std::string* right) {
  size_t eq = arg.find('=');
  if (eq == std::string::npos) return false;
  *left = arg.substr(0, eq);
  *right = arg.substr(eq + 1);
  return true;
}

// The entry named by a data-file name or a number 1..30.
int EntryOf(const SetupState& state, const std::string& which) {
  if (int n = FindEntry(state, which)) return n;
  if (!which.empty() && which.find_first_not_of("0123456789") == std::string::npos &&
      which.size() <= 2)
    return std::stoi(which);
  return 0;
}

void Show(const SetupState& state, std::FILE* out) {
  for (const ConfigSetting& s : ConfigSettings())
    std::fprintf(out, "%-18s %s\n", s.name, SettingText(s, state.config).c_str());
  for (int n = 1; n <= kMaxDataFiles; ++n) {
    const std::string& name = state.config.FileNames[n - 1];
    if (name.empty()) continue;
    std::fprintf(out, "%2d %-12s %5u %s\n", n, name.c_str(),
                 unsigned{state.config.BaudRates[n - 1]}, AddressOf(state, n).c_str());
  }
}

}  // namespace

std::string ScriptUsage() {
  std::string text =
      "Usage: qvnsetup [PROGRAM [-- ARG...]]  the setup screen; then starts PROGRAM (quorvane)\n"
      "                                       with the arguments ARG\n"
      "       qvnsetup --script OPTION...  changes QUORVANE.CFG and QUORVANE.LIN without a\n"
      "                                    screen; they are written only when an option\n"
      "                                    changes something\n"
      "       qvnsetup --export-json DATAFILE FILE     the data file as JSON\n"
      "       qvnsetup --import-json FILE DATAFILE     the data file made from JSON\n"
      "       qvnsetup --export-listing DATAFILE FILE  its warp and port listings\n"
      "       qvnsetup --import-listing FILE DATAFILE  listings merged into it\n"
      "       qvnsetup --help | --version\n"
      "Options, applied in order:\n"
      "  --add NAME             NAME takes the first unused data-file entry\n"
      "  --file N=NAME          entry N (1-30) becomes NAME; an empty NAME clears it\n"
      "  --remove NAME|N        the entry becomes unused\n"
      "  --baud NAME|N=RATE     the entry's baud rate (0 = the line's own)\n"
      "  --line NAME|N=ADDRESS  the entry's line address: telnet://HOST:PORT, tcp://HOST:PORT,\n"
      "                         serial:/dev/DEVICE or exec:COMMAND (empty: none)\n"
      "  --set SETTING=VALUE    a setting, as --show names them\n"
      "  --listen HOST:PORT     the shared session port, in QUORVANE.LSN (empty: none);\n"
      "                         other than a loopback address it needs a password\n"
      "  --listen-password WORD the password clients of the port are asked (empty: none)\n"
      "  --show                 prints the configuration\n"
      "  --start PROGRAM        starts PROGRAM afterwards\n"
      "Settings:\n";
  for (const ConfigSetting& s : ConfigSettings())
    text += "  " + std::string(s.name) + std::string(20 - std::string(s.name).size(), ' ') +
            s.label + "\n";
  return text;
}

std::string VersionText() {
  return std::string("qvnsetup ") + QV_VERSION + "\n";
}

int RunScript(const std::vector<std::string>& args, const char* self, std::FILE* out,
              std::FILE* err) {
  // --help and --version answer alone, whatever else is given.
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(ScriptUsage().c_str(), out);
      return 0;
    }
    if (a == "--version") {
      std::fputs(VersionText().c_str(), out);
      return 0;
    }
  }
  if (args.empty()) {
    std::fprintf(err, "qvnsetup: --script wants at least one option; nothing was written\n%s",
                 ScriptUsage().c_str());
    return 2;
  }
  static const char* const kWithValue[] = {"--add",   "--file",   "--remove",
                                           "--baud",  "--line",   "--set",
                                           "--start", "--listen", "--listen-password"};
  SetupState state;
  std::string error;
  if (!LoadSetup(&state, &error)) {
    std::fprintf(err, "qvnsetup: %s\n", error.c_str());
    return 1;
  }
  ListenSetting& listen = state.listen;
  bool listen_changed = false;
  // The files are written only when an option changes something.
  bool changed = false, show = false;
  std::string start;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& opt = args[i];
    if (opt == "--show") {
      show = true;
      continue;
    }
    if (std::find(std::begin(kWithValue), std::end(kWithValue), opt) == std::end(kWithValue)) {
      std::fprintf(err, "qvnsetup: unknown option %s\n%s", opt.c_str(), ScriptUsage().c_str());
      return 2;
    }
    if (i + 1 >= args.size()) {
      std::fprintf(err, "qvnsetup: %s needs a value\n%s", opt.c_str(), ScriptUsage().c_str());
      return 2;
    }
    const std::string& value = args[++i];
    std::string left, right, problem;
    if (opt == "--add") {
      int n;
      problem = AddEntry(&state, value, &n);
    } else if (opt == "--remove") {
      int n = EntryOf(state, value);
      problem = n ? SetEntry(&state, n, "") : "no data-file entry " + value;
    } else if (opt == "--file" && Split(value, &left, &right)) {
      int n = EntryOf(state, left);
      problem = n ? SetEntry(&state, n, right) : "no data-file entry " + left;
    } else if (opt == "--baud" && Split(value, &left, &right)) {
      int n = EntryOf(state, left);
      long rate = -1;
      if (right.find_first_not_of("0123456789") == std::string::npos && !right.empty() &&
          right.size() <= 5)
        rate = std::stol(right);
      if (n == 0)
        problem = "no data-file entry " + left;
      else if (rate < 0 || rate > 65535)
        problem = "a baud rate is a number from 0 to 65535";
      else
        state.config.BaudRates[n - 1] = static_cast<uint16_t>(rate);
    } else if (opt == "--line" && Split(value, &left, &right)) {
      int n = EntryOf(state, left);
      problem = n == 0 ? "no data-file entry " + left : LineAddressError(right);
      if (problem.empty()) problem = SetAddress(&state, n, right);
    } else if (opt == "--set" && Split(value, &left, &right)) {
      const ConfigSetting* s = FindConfigSetting(left);
      problem = s ? SetSetting(*s, &state.config, right) : "no setting called " + left;
    } else if (opt == "--start") {
      start = value;
      continue;
    } else if (opt == "--listen" || opt == "--listen-password") {
      (opt == "--listen" ? listen.address : listen.password) = value;
      problem = ListenProblem(listen);
      listen_changed = true;
      if (problem.empty()) continue;
      if (opt == "--listen-password") {  // never repeated where it can be seen
        std::fprintf(err, "qvnsetup: %s: %s\n", opt.c_str(), problem.c_str());
        return 2;
      }
    } else {
      std::fprintf(err, "qvnsetup: cannot use %s %s\n%s", opt.c_str(), value.c_str(),
                   ScriptUsage().c_str());
      return 2;
    }
    if (!problem.empty()) {
      std::fprintf(err, "qvnsetup: %s %s: %s\n", opt.c_str(), value.c_str(), problem.c_str());
      return 2;
    }
    changed = true;
  }
  if (changed && !SaveSetup(state, &error)) {
    std::fprintf(err, "qvnsetup: %s\n", error.c_str());
    return 1;
  }
  if (listen_changed && !SaveListenSetting(listen, &error)) {
    std::fprintf(err, "qvnsetup: %s\n", error.c_str());
    return 1;
  }
  if (show) {
    if (!state.existed && !changed)
      std::fprintf(err, "qvnsetup: no %s yet; these are the start values\n", kConfigFileName);
    Show(state, out);
    std::fprintf(out, "%-18s %s (password %s)\n", "listen",
                 listen.address.empty() ? "none" : listen.address.c_str(),
                 listen.password.empty() ? "none" : "set");
  }
  if (!start.empty()) {
    std::fflush(nullptr);
    StartProgram(self, start, {}, &error);
    std::fprintf(err, "qvnsetup: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace qv::setup
