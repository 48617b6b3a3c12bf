#pragma once
// The rules of robbing and stealing at a port: what a port has to steal and
// rob, when the player is busted and what a bust costs. Nothing here prints.
#include <cstdint>

#include "sim/game.h"

namespace qv::sim {

// Alignment at or below which the port menu offers a robbery.
constexpr int kRobAlignment = -100;
// Experience needed per hold stolen without a sure bust.
constexpr int32_t kExperiencePerStolenHold = 30;
// Credits a robbery may take per experience point without a sure bust.
constexpr int32_t kRobbedPerExperience = 5;
// One attempt in this many is busted anyway (a game setting).
constexpr int kDefaultBustOdds = 50;

// The player is on the port's bust list.
bool BustedAt(const GameState& s, int sector);
// What the port of sector has on its dock of product: what it sells, or
// what it has bought.
int32_t OnDock(const Port& port, int product);
// The port's credits, and what a robbery shows of them (the credits less
// the tenth that the display keeps back).
int32_t PortCredits(const GameState& s, int sector);
int32_t ShownCredits(int32_t credits);

// Whether an attempt is busted: beyond the experience limit, or the seeded
// roll. attempt makes each attempt's roll its own.
bool StealBusted(const GameState& s, int32_t holds, int odds, uint64_t attempt);
bool RobBusted(const GameState& s, int32_t credits, int odds, uint64_t attempt);

// The bust's cost: a tenth of the experience, the cargo, and holds_lost holds
// (the ship keeps one); the port puts the player on its list.
void Bust(GameState& s, int sector, int32_t holds_lost);
// Holds lost by a bust while stealing holds, or robbing credits.
int32_t StealBustHolds(int32_t holds);
int32_t RobBustHolds(int32_t credits);

// A steal or robbery that got away.
void TakeProduct(GameState& s, int sector, int product, int32_t holds);
void TakeCredits(GameState& s, int sector, int32_t credits);

}  // namespace qv::sim
