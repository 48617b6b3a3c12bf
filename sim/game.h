#pragma once
// The state of one game and the rules that change it: moving along warps,
// turns, holds, credits, port stock, fighters, avoided sectors, the day's reset.
// Nothing here prints; the dialogues in session.cpp call these rules and show
// the result.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/clock.h"
#include "sim/combat.h"
#include "sim/universe.h"

namespace qv::sim {

constexpr int kColonists = 3;  // cargo slot after the three products
// What the ship can carry at most.
constexpr int kMaxHolds = 250;
constexpr int32_t kMaxFighters = 9999;
constexpr int32_t kMaxShields = 400;

enum class FighterMode { kDefensive, kOffensive, kToll };

struct Deployment {
  int32_t count = 0;
  bool corp = false;
  FighterMode mode = FighterMode::kDefensive;
  int32_t tolls = 0;
};

struct Ship {
  std::string name = "Stardrift";
  std::string make = "IonStream Merchant Cruiser";
  int16_t holds = 50;
  std::array<int32_t, 4> cargo{};  // Fuel Ore, Organics, Equipment, Colonists
  int32_t fighters = 30;
  int32_t probes = 0;      // ether probes
  int32_t disruptors = 0;  // mine disruptors
  int32_t shields = 0;
  bool psychic_probe = false;
  bool holo_scanner = false;
  bool density_scanner = false;
  bool transwarp = false;
  int16_t turns_per_warp = 3;
  int32_t ported = 0;
  int64_t built = 0;

  int32_t Used() const { return cargo[0] + cargo[1] + cargo[2] + cargo[3]; }
  int32_t Empty() const { return holds - Used(); }
};

struct Player {
  std::string name = "Trader";
  int32_t experience = 0;
  int16_t alignment = 0;
  int32_t credits = 20000;
  int32_t turns = 1000;
  int32_t turns_per_day = 1000;
  int16_t sector = 1;
  int16_t corp = 0;  // 0: not in a corporation
};

struct LogEntry {
  int64_t when = 0;
  std::string text;
};

// Everything a saved game holds.
struct GameState {
  Universe universe;
  Player player;
  Ship ship;
  std::vector<uint8_t> explored;  // per sector: the player has been there
  std::vector<uint8_t> avoided;   // per sector: the course plotter goes round it
  std::vector<uint8_t> scanned;   // per sector: seen by a holographic scan
  std::map<int16_t, Deployment> fighters;
  std::map<int16_t, EnemyForce> enemies;  // other traders' fighters, by sector
  std::vector<std::string> announcements;
  std::vector<LogEntry> log;
  int64_t created = 0;                      // clock time the game began
  int32_t initial_age = 1;                  // the game's age in days when it began
  int64_t last_day = 0;                     // day number (clock days) of the last daily reset
  std::map<int16_t, int32_t> mines;         // per sector: mines laid there
  std::map<int16_t, int32_t> port_credits;  // per port robbed: the credits it has left
  std::vector<int16_t> busts;               // ports where the player was busted
};

// What a new game starts with (command-line choices).
struct GameSetup {
  uint64_t seed = 1;
  int sectors = 1000;
  Player player;
  Ship ship;
  int32_t initial_age = 1;
  std::map<int16_t, int32_t> mines;  // per sector
  // Placed after generation: enemy fighters {sector, count, mode} and NavHaz
  // {sector, percent}.
  std::vector<std::array<int32_t, 3>> enemies;
  std::vector<std::array<int32_t, 2>> navhaz;
};

GameState NewGame(const GameSetup& setup, int64_t now);

enum class MoveResult { kMoved, kSameSector, kInvalidSector, kNotAdjacent, kNoTurns };

class Game {
 public:
  Game(GameState state, GameClock& clock);

  GameState& state() { return s_; }
  const GameState& state() const { return s_; }
  const Universe& universe() const { return s_.universe; }
  Player& player() { return s_.player; }
  const Player& player() const { return s_.player; }
  Ship& ship() { return s_.ship; }
  const Ship& ship() const { return s_.ship; }
  GameClock& clock() { return clock_; }
  const Sector& here() const { return s_.universe.at(s_.player.sector); }

  // Days the game has been running (1 on its first day).
  int32_t RunningDays() const;
  // Applies the daily reset when the calendar day has changed since the last
  // one: turns back to the day's allowance, ports recover stock. Returns the
  // number of days that passed.
  int DailyReset();

  bool Explored(int sector) const { return s_.explored[sector] != 0; }
  bool Avoided(int sector) const { return s_.avoided[sector] != 0; }
  // Known to the ship's computer: visited, or seen by a holographic scan.
  bool Known(int sector) const { return Explored(sector) || s_.scanned[sector] != 0; }
  void MarkScanned(int sector) { s_.scanned[sector] = 1; }
  // The relative density a density scan reports for a sector: ports,
  // planets, fighters and navigation hazards make it.
  int32_t Density(int sector) const;

  MoveResult CheckMove(int target) const;
  // Moves along one warp, paying its turns; the result says why not otherwise.
  MoveResult Move(int target);

  // Shortest path over all warps from `from` to `to`, round avoided sectors
  // (the two ends are never avoided); empty when there is none.
  std::vector<int16_t> Course(int from, int to) const;

  // Toggles the avoid mark of a sector; returns true when it is now avoided.
  bool ToggleAvoid(int sector);
  void ClearAvoids();
  std::vector<int16_t> AvoidedSectors() const;

  // Fighters: those the player controls in the current sector, and setting the
  // number left there (the rest return to the ship).
  int32_t FightersHere() const;
  // Other traders' fighters here; nullptr when there are none.
  EnemyForce* EnemiesHere();
  // One wave of `sent` of the ship's fighters against those here.
  WaveResult AttackEnemies(int32_t sent);
  // Back along a warp to `sector` after an encounter, paying its turns.
  void Retreat(int sector);
  bool CanDeployHere() const;
  // Sets the sector's fighters to count (<= ship + sector); false if too many.
  bool DeployFighters(int32_t count, bool corp, FighterMode mode);

  void AddLog(std::string text);
  void AddExperience(int32_t points) { s_.player.experience += points; }

 private:
  int64_t DayNumber() const;
  void RecoverPorts(int days);

  GameState s_;
  GameClock& clock_;
};

}  // namespace qv::sim
