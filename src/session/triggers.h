#pragma once
// The trigger table: texts of the game that, once received completely, run an
// action at once (a recogniser that reads on, or a small action).
#include <array>
#include <cstdint>

#include "session/primitives.h"

namespace qv {

inline constexpr int kNumTriggers = 33;
inline constexpr int kScanSlot = 20;

// The 33 trigger texts in scan order, ended by an empty slot.
inline constexpr char ScanString[kNumTriggers + 1][kScanSlot] = {"Sector  :",
                                                                 "<Info>",
                                                                 "Returning to",
                                                                 "How many holds of",
                                                                 "Command ",
                                                                 "Select (H)olo Scan",
                                                                 "Ether Probe loaded",
                                                                 "Ferrengi take all",
                                                                 "Input search date",
                                                                 "Computer",
                                                                 "The shortest path",
                                                                 "off from the Star",
                                                                 "suddenly remember",
                                                                 "Computer activat",
                                                                 "Computer deact",
                                                                 "Deployed  Fighter",
                                                                 "troyed all the figh",
                                                                 "Enter message",
                                                                 "announcement now",
                                                                 "Transmission sent",
                                                                 "send universally",
                                                                 "Colonists file",
                                                                 "Colonists jett",
                                                                 "?=Help)",
                                                                 "Hazardous Sectors",
                                                                 "Avoided Sectors",
                                                                 "your last time on:",
                                                                 "Planet is now in",
                                                                 "Stop in this sector",
                                                                 "Probe Destroyed!",
                                                                 "vs. theirs:",
                                                                 "Planet #",
                                                                 "DESTROYED the Star",
                                                                 ""};
// Per trigger, how many of its characters have just been received.
inline int16_t ScanIndex[kNumTriggers] = {};
// The trigger being tested.
inline int16_t Scan = 0;

namespace detail {
// Triggers whose text begins with each character.
inline constexpr std::array<uint64_t, 256> kStarters = [] {
  std::array<uint64_t, 256> starters{};
  for (int i = 0; i < kNumTriggers; ++i)
    starters[static_cast<unsigned char>(ScanString[i][0])] |= uint64_t{1} << i;
  return starters;
}();
// Triggers with a position above 0. Every other trigger stays at 0 unless the
// character is its first one, so only these and the starters need a look.
inline uint64_t part_way = 0;
}  // namespace detail

// Offers ModemData to every trigger in table order and runs the actions of the
// ones it completes.
void ScanTriggers();
inline void ScanCharacter() {
  if ((detail::part_way | detail::kStarters[static_cast<unsigned char>(ModemData)]) != 0)
    ScanTriggers();
}

void ResetTriggerState();

}  // namespace qv
