#include <unistd.h>

#include "platform/console.h"
#include "platform/headless_console.h"

namespace qv {

std::unique_ptr<Console> MakeConsole() {
  auto console = std::make_unique<HeadlessConsole>();
  console->ReadKeysFrom(STDIN_FILENO);
  console->EchoTo(stdout);
  return console;
}

}  // namespace qv
