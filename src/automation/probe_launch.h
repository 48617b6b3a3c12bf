#pragma once
// Ether probes: the destination chosen from the database by one of several
// rules, the launch, and the relaunch at every command prompt while
// AutoLaunchOn holds.
#include <cstdint>

namespace qv {

// The rule of the probes being launched (the number typed before E), kept for
// the relaunches at the command prompt.
inline int16_t ProbeMode = 0;

// /E with the mode typed (0 when none); "/0E" opens the inaccessible-sector
// editor instead.
void EtherProbeCommand();
// Launches one probe by the rule mode.
void LaunchEprobe(int16_t mode);
// The depth-first path search of modes 2, 6 and 7: Counter holds, for every
// sector reached, the new sectors on the shortest path found to it.
void ProbeRecursive(int16_t sector, int16_t level, int16_t count, int16_t mode);
// The destination the last launch chose, and how many candidates or new
// sectors it had.
inline int16_t ProbeTarget = 0;
inline int16_t ProbeScore = 0;

void ResetProbeState();

}  // namespace qv
