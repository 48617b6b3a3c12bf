// twgame: a local Trade Wars game for one player, on standard input and
// output or as a telnet server on a loopback port.
#include <csignal>
#include <cstdio>
#include <memory>

#include "sim/game_runner.h"
#include "sim/options.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  std::optional<qv::sim::Options> opt = qv::sim::ParseOptions(args, &error);
  if (!opt) {
    std::fprintf(stderr, "twgame: %s\n%s", error.c_str(), qv::sim::Usage());
    return 2;
  }
  if (opt->help) {
    std::fputs(qv::sim::Usage(), stdout);
    return 0;
  }
  return qv::sim::RunGame(*opt);
}
