#pragma once
// Stealing and robbing at ports (/s, /S, /R) and quashing mines with
// disruptors (/Q).
#include <cstdint>

namespace qv {

inline char HoldsAvail[10] = "";  // the default amount the game offered for the last steal
inline int16_t QuashSector = 0;   // the sector of the last /Q
inline int16_t TotalMines = 0;    // mines destroyed in QuashSector so far
inline int32_t LastStolen = 0;    // holds the last successful steal took
inline int32_t LastRobbed = 0;    // credits the last successful robbery took

// /s and /S: the sell/steal cycle here, or the two-port trading cycle with
// the port in sector that sells and steals at each port.
void AutoSteal(int16_t sector);
// One sale and the steal that follows it at the current port; 1 when the
// steal succeeded.
int16_t MakeSteal(int16_t sector);
// /R: robs the port here while the game allows it.
void AutoRob();
// /Q: fires mine disruptors at sector until its mines are gone.
void QuashMines(int16_t sector);

// Alignment low enough to steal and rob; says so when it is not.
bool MayStealOrRob();
// The port of sector is marked busted; says so when it is.
bool RefusedBusted(int16_t sector);

void ResetStealState();

}  // namespace qv
