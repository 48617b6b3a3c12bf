#pragma once
// The searches walked exactly as they are described, step by step, with no
// shortcut: the reference the fast walks are checked against.
#include <cstdint>

namespace qvlit {

// The passes of the search engine for Command from start, each a full
// depth-first walk with the depth marks in Flag.
void RunSearchPasses(int16_t start);
// The destination search: passes until DestSector is reached.
void DestinationPasses(int16_t start);
// The fighter-path search (after its screen set-up).
void FighterPasses();
// Hop count of the deployed-fighter scan for DestSector from CurrSector.
int16_t DeployedHops();

}  // namespace qvlit
