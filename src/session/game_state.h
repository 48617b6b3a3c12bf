#pragma once
// Game and player state shared by the recognisers, reports and automation.
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

inline int16_t CurrSector = 0;
inline int16_t FinishSector = 0;
inline int16_t Experience = 0;
inline int16_t Alignment = 0;
inline char CurrProduct[10] = "unknown";
inline int16_t CurrHolds = 0;
inline int16_t ProbeOn = 0;
inline int16_t TransWarpOn = 0;
inline int16_t HoloScanOn = 0;
inline int16_t DensityScanOn = 0;
inline int16_t TWVersion = 200;
inline int16_t RunDay = 0;
inline int16_t SendEnterValue = 200;
inline char QuitChar = 'Q';
inline int16_t ComputerOn = 0;
inline int16_t HoloScanActiveOn = 0;
inline int16_t ProcessedCount = 0;
inline int16_t AutoGoOn = 0;
inline int16_t AutoExploreOn = 0;
inline int16_t AutoLaunchOn = 0;
inline int16_t TradePortOn = 0;
inline int16_t UnexploredCount = 0;
inline int16_t HopToSector = 0;
inline int16_t LaneList[4] = {1, 0, 0, 0};
inline int16_t UpdateLanesOn = 0;
inline char Command = '?';
inline int16_t InputSector = 0;
inline int16_t DestSector = 0;
inline int16_t Factor = 15;  // trade percentage in tenths of a percent
inline int16_t Segment = 0;

// Puts every value above back to its start value.
void ResetGameState();

}  // namespace qv

namespace qv {

// Flags and values of the main loop and the command line that several
// subsystems read or set.
inline int16_t SendSlashOn = 0;
inline int16_t ICmdSent = 0;
inline int16_t ZipFileOn = 0;
inline int16_t OnPlanetNumber = 0;
inline int16_t PortReportOn = 0;  // the computer's port report was read in this run
inline int16_t MapRoot = 0;       // root sector of the universe mapper (data file)
inline int16_t LastSector = 0;
inline int16_t ContWarp = 0;
inline char PreCommand = 0;  // letter of the last listing command
inline int16_t Depth = 0;
inline int16_t MaxCol = 5;         // results per listing
inline int16_t DisplayWidth = 15;  // listing width
inline int16_t AdjacentWidth = 4;
inline int16_t AlertCount = 0;
inline int16_t InstructionsOn = 1;
inline int16_t AdvancedOn = 0;
inline const char* ArgListAdr = "quorvane";  // the program's own path (argv[0])
// The arguments after the program's path, given again when the setup program
// starts this one anew.
inline std::vector<std::string> RestartArgs;
inline char ConfigNotes[20][81] = {};
inline int32_t Time = 0;  // seconds, set at start-up
// Working index shared by the isolated-sector listing and the trade memory
// (each sets it before use).
inline int16_t Index = 0;

void ResetSharedFlags();

}  // namespace qv
