// Mine disruptors, launched from the ship's computer at a neighbouring sector.
#include <algorithm>

#include "sim/rng.h"
#include "sim/screens.h"
#include "sim/session.h"

namespace qv::sim {

namespace {

// The most mines one disruptor destroys.
constexpr int32_t kMostPerDisruptor = 10;

}  // namespace

// The checks run from the cheapest to the most specific, and a disruptor is used up only after all
// of them have passed.
void Session::LaunchDisruptor() {
  GameState& s = game_.state();
  Ship& ship = s.ship;
  if (ship.disruptors <= 0) {
    con_.Write(Line(Text("1;31m", "You do not have any Mine Disruptors.")) + Sgr(st_, "0m"));
    return;
  }
  con_.Write(Text("32m", "You have ") + Text("1;33m", std::to_string(ship.disruptors)) +
             Text("0;32m", " Mine Disruptors.  Do you wish to launch one ? "));
  const bool yes = con_.ReadYesNo(false);
  con_.Write("\r\n");
  if (!yes) return;
  con_.Write(Text("35m", "Launch it into which sector? "));
  const std::optional<int> target = ReadSector();
  if (!target) return;
  if (!game_.here().WarpsTo(*target)) {
    con_.Write(Line(Text("1;31m", "That is not an adjacent sector.")) + Sgr(st_, "0m"));
    return;
  }
  auto mines = s.mines.find(static_cast<int16_t>(*target));
  // A sector without mines may have no entry at all, so the iterator is tested before its count is
  // read.
  if (mines == s.mines.end() || mines->second <= 0) {
    con_.Write(Line(Text("1;31m", "There are no mines in that sector.")) + Sgr(st_, "0m"));
    return;
  }
  // The count is lowered first because the new value feeds the mix below.
  --ship.disruptors;
  // The remainder is 0 to 9, so the strength is 1 to 10. It depends only on the seed, target,
  // mines and disruptors left, so the same state gives the same result.
  const int32_t most = 1 + static_cast<int32_t>(Mix(s.universe.seed, *target, mines->second,
                                                    static_cast<uint64_t>(ship.disruptors)) %
                                                kMostPerDisruptor);
  // A strength of 7 against 4 mines destroys 4, so the count never drops below zero.
  const int32_t destroyed = std::min(most, mines->second);
  mines->second -= destroyed;
  if (mines->second == 0) s.mines.erase(mines);
  con_.Write(Line(Text("1;32m", "Your disruptor destroyed ") +
                  Text("1;33m", std::to_string(destroyed)) + Text("1;32m", " mines!")) +
             Sgr(st_, "0m"));
}

}  // namespace qv::sim
