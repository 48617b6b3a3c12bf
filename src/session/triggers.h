#pragma once
// The trigger table: texts of the game that, once received completely, run an
// action at once (a recogniser that reads on, or a small action).
#include <cstdint>

namespace qv {

inline constexpr int kNumTriggers = 33;
inline constexpr int kScanSlot = 20;

// The 33 trigger texts in scan order, ended by an empty slot.
extern const char ScanString[kNumTriggers + 1][kScanSlot];
// Per trigger, how many of its characters have just been received.
inline int16_t ScanIndex[kNumTriggers] = {};
// The trigger being tested.
inline int16_t Scan = 0;

// Offers ModemData to every trigger in table order and runs the actions of the
// ones it completes.
void ScanCharacter();

void ResetTriggerState();

}  // namespace qv
