#pragma once
// Dialogues with the game's ship computer: the major space lanes plotted with
// its course plotter, and the database filled from its listings (the known
// sectors, the port reports, the interrogation mode's warp and port lines).
#include <cstdint>
#include <string_view>

#include "database/listing_lines.h"

namespace qv {

// The key sequence that switches the computer to its interrogation mode.
inline constexpr char InterString[7] = "\xE2\x9A\xB5\x87\xF1\xAC";

// Types a sector number into one of the computer's number fields (course
// plotter, port report, sector warps, avoids): the digits and Enter. Unlike
// the move field at the command prompt (TypeSector), these fields always
// wait for Enter, whatever the number and the universe size.
void TypeComputerSector(int16_t sector);

// Plots the lanes between the known class 0 and 9 ports (LaneList) when they
// are due (UpdateLanesOn) and enough of them are known; marks LaneSw on them
// and teaches unexplored sectors the warps along them. Starts and ends at the
// game's command prompt.
void UpdateLanes();
// One route with the course plotter, the computer prompt showing: with mark,
// its sectors get LaneSw. 0 when the plot could not be started, else the
// phrase that ended it (1 the route, 2 "Reload", 3 the prompt).
int16_t UpdateLanePair(int16_t from, int16_t to, int16_t mark);

// /k (the full download) and /K (the known-sector list, then the unknown
// ones examined one by one); Command says which.
void KnownSectors();
// Mode 1: the full download through the interrogation mode. Mode 0: the
// sectors marked ProcessedSw examined one by one. The computer prompt shows.
void Interrogate(int16_t mode);
// /r: the interrogation mode's port report alone.
void KnownPorts();
// "Q" at the computer prompt, then the main prompt read to its "?=Help)";
// false on ESC.
bool LeaveComputer();
// The warning before the interrogation mode: 1 to go on, 0 to cancel.
int16_t CraiMsg();

}  // namespace qv
