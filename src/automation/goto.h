#pragma once
// Go-to and explore automation: /g moves one warp at a time towards a sector,
// deploying fighters, trading, holo-scanning and density-scanning on the way
// as the run-time options say; /e explores; /F deploys fighters here. Each
// routine sends one step and returns; the game's next command prompt runs the
// next step (the trigger actions call DeployScanTime and AutoExploreTime).
#include <cstdint>

namespace qv {

inline constexpr int16_t kGoToSectors = 25;

inline int16_t GoToSector = 0;                  // the destination; /g alone resumes it
inline int16_t GoToSectors[kGoToSectors] = {};  // the sectors still to enter, in order
inline int16_t GoToCount = 0;                   // entries of GoToSectors in use
inline int16_t GoToIndex = 0;                   // the next entry to enter
inline int16_t GoToNext = 0;                    // the sector typed by the last move

// Turns one move costs: the ship information's "Turns to Warp" once read.
inline int16_t TurnsPerWarp = 1;

// Why the last go-to or explore stopped, in the player's words ("" while it runs).
inline const char* GoToStopReason = "";

// /g with a sector (0 or the current sector: resume the last destination).
int16_t GoToCommand(int16_t sector);
// At every command prompt while a go-to or an exploration runs. 1 when it
// sent a move or a scan whose prompt takes the next step.
int16_t DeployScanTime();
void AutoExploreTime();
// "vs. theirs:" while a go-to or an exploration runs.
void AttackFightersTime();
// /F, and the deploy step: deploys DeployNumbFighters here.
void DeployFighter();
// /F: DeployFighter, and in FedSpace says why nothing was deployed.
void DeployFighterCommand();
// The holo scan; 1 when it was made.
int16_t HoloScan();
// The density scan of the next path sector: 1 to go on, 0 to stop.
int16_t DensityScanOK();
// One move to the next path sector.
void IssueGoTo();

// /e (a: the number typed, or the current sector when none), /Ne, /0e.
void PreExploreRecursive(int16_t a);
// /0e: clears the explored set once the player confirms.
void ResetExplored();

// The one-second window after "Press ESC now to stop in this sector": true
// when ESC was pressed in it.
bool EscapeInWindow();

// Stops the go-to and the exploration, saying why.
void StopGoTo(const char* reason);

void ResetGoToState();

}  // namespace qv
