#pragma once
// Runs twgame with its options: loads or starts the game, serves the player on
// standard input and output or over telnet, and keeps the state file.
#include "sim/options.h"

namespace qv::sim {

// Returns the process exit status.
int RunGame(const Options& options);

}  // namespace qv::sim
