#pragma once
// Game and player state shared by the recognisers, reports and automation.
#include <cstdint>

namespace qv {

// Each value names who writes it; any layer may read it.
inline int16_t CurrSector = 0;    // the sector display and ship information, the data
                                  // file, moves of the trade cycle, a moved planet
inline int16_t FinishSector = 0;  // the data file; cleared once the game confirms it
inline int16_t Experience = 0;    // the ship information (and the data file)
inline int16_t Alignment = 0;     // the ship information (and the data file)
// Product in the holds: the ship information, the port dialogue, the trade
// triggers ("empty", "unknown" and "Colonists" included).
inline char CurrProduct[10] = "unknown";
inline int16_t CurrHolds = 0;         // the ship information
inline int16_t ProbeOn = 0;           // the ship information: a psychic probe
inline int16_t TransWarpOn = 0;       // the ship information: a TransWarp drive
inline int16_t HoloScanOn = 0;        // the ship information: a holographic scanner
inline int16_t DensityScanOn = 0;     // the ship information: a density scanner
inline int16_t TWVersion = 200;       // the command-prompt recogniser: 103 or 200
inline int16_t RunDay = 0;            // the command-prompt recogniser: the game's day
inline int16_t SendEnterValue = 200;  // the command-prompt recogniser, by version
inline char QuitChar = 'Q';           // the command-prompt recogniser, by version
inline int16_t ComputerOn = 0;        // the trigger actions: the computer prompt is active
// The trigger actions and the command prompt: the displays that follow are
// scan results.
inline int16_t HoloScanActiveOn = 0;
// Unexplored sectors seen by a scan that await interrogation: the sector
// display counts them, ClearFlag clears them.
inline int16_t ProcessedCount = 0;
inline int16_t AutoGoOn = 0;         // go-to automation in progress; ESC clears it
inline int16_t AutoExploreOn = 0;    // explore automation in progress
inline int16_t AutoLaunchOn = 0;     // probe launching in progress
inline int16_t TradePortOn = 0;      // the sector display: the sector has a trading port
inline int16_t UnexploredCount = 0;  // the sector display: unexplored neighbours
inline int16_t HopToSector = 0;      // the sector display and moves: the next hop
// Sector 1, the two other class 0 ports and the class 9 port: the sector
// display, the command prompt and the data file.
inline int16_t LaneList[4] = {1, 0, 0, 0};
inline int16_t UpdateLanesOn = 0;  // LaneList changed: the lanes need plotting again
// The running slash command and its sector arguments: the command line (the
// searches and moves set Command for the commands they run themselves).
inline char Command = '?';
inline int16_t InputSector = 0;
inline int16_t DestSector = 0;  // also the searches' and the fighter scan's target
inline int16_t Factor = 15;     // trade percentage in tenths of a percent: /+ /-, configuration
inline int16_t Segment = 0;     // index of the phrase a dialogue matched last
// Flags of the opening dialogue and the game's own prompts.
inline int16_t ICmdSent = 0;        // the opening dialogue ran: start-up, the command prompt
inline int16_t ZipFileOn = 0;       // a data file was switched by /Z: the data-file selection
inline int16_t OnPlanetNumber = 0;  // the landing: the home planet's registry number
inline int16_t PortReportOn = 0;    // the computer's port report was read in this run
inline int32_t Time = 0;  // seconds since the epoch at start-up; the sector display ages it

// Puts every value above back to its start value.
void ResetGameState();

}  // namespace qv
