#include "sim/steal.h"

#include <algorithm>

#include "sim/rng.h"

namespace qv::sim {

bool BustedAt(const GameState& s, int sector) {
  return std::find(s.busts.begin(), s.busts.end(), sector) != s.busts.end();
}

int32_t OnDock(const Port& port, int product) {
  if (!port.trades_goods()) return 0;
  return port.Sells(product) ? port.quantity[product]
                             : port.capacity[product] - port.quantity[product];
}

int32_t PortCredits(const GameState& s, int sector) {
  if (auto it = s.port_credits.find(static_cast<int16_t>(sector)); it != s.port_credits.end()) {
    return it->second;
  }
  return 1000 + static_cast<int32_t>(Mix(s.universe.seed, sector, 0x526F62) % 99000);
}

int32_t ShownCredits(int32_t credits) {
  return static_cast<int32_t>(int64_t{credits} * 100 / 111);
}

namespace {

bool Roll(const GameState& s, int odds, uint64_t attempt) {
  if (odds <= 1) return true;
  return Mix(s.universe.seed, static_cast<uint64_t>(s.player.sector), attempt, 0x42757374) %
             static_cast<uint64_t>(odds) ==
         0;
}

}  // namespace

bool StealBusted(const GameState& s, int32_t holds, int odds, uint64_t attempt) {
  if (int64_t{holds} * kExperiencePerStolenHold >= s.player.experience) return true;
  return Roll(s, odds, attempt);
}

bool RobBusted(const GameState& s, int32_t credits, int odds, uint64_t attempt) {
  if (credits > int64_t{s.player.experience} * kRobbedPerExperience) return true;
  return Roll(s, odds, attempt);
}

int32_t StealBustHolds(int32_t holds) {
  return std::max<int32_t>(1, holds * 9 / 100);
}

int32_t RobBustHolds(int32_t credits) {
  return std::max<int32_t>(1, credits / 100);
}

void Bust(GameState& s, int sector, int32_t holds_lost) {
  s.player.experience -= s.player.experience / 10;
  s.ship.cargo = {};
  s.ship.holds = static_cast<int16_t>(std::max<int32_t>(1, s.ship.holds - holds_lost));
  if (!BustedAt(s, sector)) s.busts.push_back(static_cast<int16_t>(sector));
}

void TakeProduct(GameState& s, int sector, int product, int32_t holds) {
  Port& port = s.universe.at(sector).port;
  if (port.Sells(product)) {
    port.quantity[product] -= holds;
  } else {
    port.quantity[product] += holds;
  }
  s.ship.cargo[product] += holds;
}

void TakeCredits(GameState& s, int sector, int32_t credits) {
  s.port_credits[static_cast<int16_t>(sector)] = PortCredits(s, sector) - credits;
  s.player.credits += credits;
}

}  // namespace qv::sim
