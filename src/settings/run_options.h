#pragma once
// The run-time options that the automation and analyses read, with their start
// values. The options screen edits them; files store some of them.
#include <cstdint>

namespace qv {

inline char MinPercent = '0';
inline int16_t HaltTurn = 0;
inline int16_t HaltCycle = 999;
inline int16_t GHopsOn = 0;
inline int16_t HaggleOn = 1;
inline int16_t DeployFighters = 0;
inline int16_t TradeAlongOn = 0;
inline int16_t DensityThreshold = 141;
inline int16_t NavHazThreshold = 1;
inline int16_t ExploreScanningOn = 0;
inline int16_t EHoloStopOn = 0;
inline int16_t GHoloScanOn = 0;
inline int16_t OptimizeNumber = 4;
inline int16_t RobPercentage = 500;
inline int16_t AttackFighters = 0;
inline int16_t DeployNumbFighters = 1;
inline int16_t DeployType = 0;
inline int16_t DeployMode = 0;
inline int16_t DebugOn = 0;

void ResetRunOptions();

}  // namespace qv
