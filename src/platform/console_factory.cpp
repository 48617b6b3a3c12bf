#include <unistd.h>

#include "platform/console.h"
#include "platform/headless_console.h"
#include "platform/terminal_console.h"

namespace qv {

std::unique_ptr<Console> MakeConsole() {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    if (std::unique_ptr<TerminalConsole> terminal = TerminalConsole::Open()) return terminal;
  }
  auto console = std::make_unique<HeadlessConsole>();
  console->ReadKeysFrom(STDIN_FILENO);
  console->EchoTo(stdout);
  return console;
}

}  // namespace qv
