#pragma once
// Fighters against fighters: what one wave sent against a sector's fighters
// destroys and costs.
#include <cstdint>
#include <string>

namespace qv::sim {

// The fighters of another trader (or of nobody in the game) in a sector.
struct EnemyForce {
  int32_t count = 0;
  int mode = 0;  // FighterMode: 0 defensive, 1 offensive, 2 toll
  std::string owner = "Rogue Mercenaries";
};

// A ship's offensive odds in tenths: each fighter sent destroys odds / 10 of
// the enemy's.
constexpr int kMerchantOddsTenths = 10;

struct WaveResult {
  int32_t destroyed = 0;  // enemy fighters destroyed
  int32_t lost = 0;       // of the fighters sent
};

// `sent` fighters against `enemy` at `odds_tenths`: the enemy loses sent ×
// odds (at most all of them); the wave loses every fighter when the enemy
// survives, otherwise only as many as it took to destroy them.
WaveResult Wave(int32_t sent, int32_t enemy, int odds_tenths);

}  // namespace qv::sim
