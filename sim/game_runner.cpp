#include "sim/game_runner.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>

#include "sim/console.h"
#include "sim/session.h"
#include "sim/terminal.h"

namespace qv::sim {

namespace {

void OnSignal(int) {
  g_hangup_requested = 1;
}

void InstallSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked read returns and the game saves
  sigaction(SIGHUP, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace

int RunGame(const Options& options) {
  InstallSignals();
  std::unique_ptr<GameClock> clock;
  if (options.fixed_clock) {
    clock = std::make_unique<FixedGameClock>(*options.fixed_clock);
  } else {
    clock = std::make_unique<SystemGameClock>();
  }
  Game game(NewGame(options.setup, clock->Now()), *clock);
  StdioTerminal term(STDIN_FILENO, STDOUT_FILENO);
  Console console(term);
  Session session(game, console, options.session);
  session.Run();
  term.Flush();
  return 0;
}

}  // namespace qv::sim
