#pragma once
// Names for ports, planets and the nebulae that regions of space are named after.
#include <string>

#include "sim/rng.h"

namespace qv::sim {

std::string PortName(Rng& rng);
std::string PlanetName(Rng& rng);
// The idx-th nebula name (0-based); there are NebulaCount() of them.
const char* NebulaName(int idx);
int NebulaCount();

}  // namespace qv::sim
