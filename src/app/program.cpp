#include "app/program.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/program_args.h"
#include "app/program_exit.h"
#include "app/shared_console.h"
#include "app/startup.h"
#include "app/trigger_actions.h"
#include "database/listen_setting.h"
#include "platform/console.h"

namespace qv {

namespace {

// Kept until the process ends, so that an exit from anywhere (ExitCode) still
// puts the player's terminal back.
std::unique_ptr<Console> session_console;

}  // namespace

int ProgramMain(int argc, char** argv) {
  ProgramArgs args = ParseProgramArgs(std::vector<std::string>(argv, argv + argc));
  if (!args.error.empty()) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", args.program.c_str(), args.error.c_str(),
                 args.program.c_str());
    return 2;
  }
  if (args.help) {
    std::fputs(UsageText(args.program).c_str(), stdout);
    return 0;
  }
  if (args.version) {
    std::printf("quorvane %s\n", QV_VERSION);
    return 0;
  }
  // A peer that goes away shows as a closed line, not as a signal.
  std::signal(SIGPIPE, SIG_IGN);
  // A file-size limit makes a write fail (and be said) instead of ending us.
  std::signal(SIGXFSZ, SIG_IGN);
  InstallTriggerActions();
  std::string refused;
  session_console = MakeConsole(&refused);
  if (!session_console) {
    std::fprintf(stderr, "%s: %s\n", args.program.c_str(), refused.c_str());
    return 1;
  }
  SetConsole(session_console.get());
  const ListenSetting listen = LoadListenSetting();
  const std::string address = args.listen.empty() ? listen.address : args.listen;
  if (!address.empty() && !ShareSession(address, listen.password, &refused)) {
    SetConsole(nullptr);
    session_console.reset();
    std::fprintf(stderr, "%s: %s\n", args.program.c_str(), refused.c_str());
    return 1;
  }
  ProgramEndCatcher catcher;
  try {
    return RunSession(args);
  } catch (const ProgramEnd& end) {
    return end.status;
  }
}

}  // namespace qv
