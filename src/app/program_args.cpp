#include "app/program_args.h"

#include "session/primitives.h"

namespace qv {

namespace {

constexpr const char* kLineOption = "--line";

bool IsOption(const std::string& a) {
  return a.size() > 1 && a[0] == '-' && a[1] == '-';
}

}  // namespace

ProgramArgs ParseProgramArgs(const std::vector<std::string>& argv) {
  ProgramArgs args;
  if (!argv.empty()) args.program = argv[0];
  if (argv.size() > 1) args.given.assign(argv.begin() + 1, argv.end());
  std::vector<std::string> positional;
  bool options_end = false;
  for (size_t i = 1; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    if (options_end || !IsOption(a)) {
      positional.push_back(a);
    } else if (a == "--") {
      options_end = true;
    } else if (a == "--help") {
      args.help = true;
    } else if (a == "--version") {
      args.version = true;
    } else if (a == kLineOption) {
      if (i + 1 >= argv.size()) {
        args.error = "--line needs an address";
        return args;
      }
      args.line = argv[++i];
    } else if (a.rfind("--line=", 0) == 0) {
      args.line = a.substr(7);
      if (args.line.empty()) {
        args.error = "--line needs an address";
        return args;
      }
    } else if (a == "--listen") {
      if (i + 1 >= argv.size()) {
        args.error = "--listen needs HOST:PORT";
        return args;
      }
      args.listen = argv[++i];
    } else if (a.rfind("--listen=", 0) == 0) {
      args.listen = a.substr(9);
      if (args.listen.empty()) {
        args.error = "--listen needs HOST:PORT";
        return args;
      }
    } else {
      args.error = "unknown option " + a;
      return args;
    }
  }
  if (positional.size() > 0) args.data_file = qv::atoi(positional[0].c_str());
  if (positional.size() > 1) args.under_way = positional[1] == "N";
  return args;
}

std::string UsageText(const std::string& program) {
  return "Usage: " + program +
         " [--line ADDRESS] [--listen HOST:PORT] [DATAFILE [N]]\n"
         "\n"
         "A terminal companion for Trade Wars: shows everything the BBS sends, reads the\n"
         "game's screens into a database of the universe, and answers slash commands.\n"
         "\n"
         "  DATAFILE          number of the BBS data file in QUORVANE.CFG (0: choose)\n"
         "  N                 the game is already under way: skip the first-prompt actions\n"
         "  --line ADDRESS    the line to the BBS instead of the configured serial port:\n"
         "                      telnet://HOST:PORT  telnet connection\n"
         "                      tcp://HOST:PORT     raw TCP connection\n"
         "                      exec:COMMAND        a program on a pseudo-terminal\n"
         "                      serial:DEVICE       a serial device, e.g. serial:/dev/ttyS0\n"
         "  --listen HOST:PORT  share the session: other telnet clients attach there\n"
         "                      (e.g. 127.0.0.1:2300; any other than a loopback address\n"
         "                      needs the password of QUORVANE.LSN)\n"
         "  --help            show this text\n"
         "  --version         show the version\n"
         "\n"
         "In the program, /? shows the commands and /q leaves without leaving the game.\n";
}

}  // namespace qv
