#pragma once
// Game and player state shared by the recognisers, reports and automation.
#include <cstdint>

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
inline int16_t SendEnterValue = 0;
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
