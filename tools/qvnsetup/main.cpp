// qvnsetup: writes QUORVANE.CFG and QUORVANE.LIN, on a full screen or from
// the command line, and starts the program that called it.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "exchange_mode.h"
#include "platform/console.h"
#include "script_mode.h"
#include "setup_screen.h"
#include "setup_state.h"

int main(int argc, char** argv) {
  using namespace qv::setup;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(ScriptUsage().c_str(), stdout);
    return 0;
  }
  if (!args.empty() && args[0] == "--version") {
    std::fputs(VersionText().c_str(), stdout);
    return 0;
  }
  if (!args.empty() && IsExchangeOption(args[0])) return RunExchange(args, stdout, stderr);
  if (!args.empty() && args[0] == "--script")
    return RunScript(std::vector<std::string>(args.begin() + 1, args.end()), argv[0], stdout,
                     stderr);
  // qvnsetup [PROGRAM [-- ARGUMENTS...]]: the arguments go to PROGRAM.
  bool pass_on = args.size() > 1 && args[1] == "--";
  if ((args.size() > 1 && !pass_on) || (!args.empty() && args[0].rfind("--", 0) == 0)) {
    std::fprintf(stderr, "qvnsetup: unknown arguments\n%s", ScriptUsage().c_str());
    return 2;
  }
  const std::string then_start = args.empty() ? "" : args[0];
  const std::vector<std::string> start_args =
      pass_on ? std::vector<std::string>(args.begin() + 2, args.end()) : std::vector<std::string>{};
  SetupState state;
  std::string error;
  if (!LoadSetup(&state, &error)) {
    std::fprintf(stderr, "qvnsetup: %s\nRemove it to start with a new configuration.\n",
                 error.c_str());
    return 1;
  }
  ScreenResult result;
  {
    std::unique_ptr<qv::Console> console = qv::MakeConsole();
    qv::SetConsole(console.get());
    result = RunSetupScreen(&state, then_start);
    qv::SetConsole(nullptr);
  }
  if (result == ScreenResult::kQuit && !state.existed) {
    std::fprintf(stderr, "qvnsetup: no configuration was written.\n");
    return 1;
  }
  if (then_start.empty()) return 0;
  std::fflush(nullptr);
  StartProgram(argv[0], then_start, start_args, &error);
  std::fprintf(stderr, "qvnsetup: %s\n", error.c_str());
  return 1;
}
