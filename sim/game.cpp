#include "sim/game.h"

#include <algorithm>
#include <deque>

#include "sim/planets.h"

namespace qv::sim {

namespace {

constexpr int64_t kDay = 86400;
constexpr int kRecoveryPercentPerDay = 10;
constexpr int kBustClearingDays = 14;

int64_t DayOf(int64_t t) {
  return t >= 0 ? t / kDay : (t - kDay + 1) / kDay;
}

}  // namespace

GameState NewGame(const GameSetup& setup, int64_t now) {
  GameState s;
  s.universe = GenerateUniverse(setup.seed, setup.sectors);
  s.player = setup.player;
  s.ship = setup.ship;
  s.ship.built = now;
  s.explored.assign(s.universe.size + 1, 0);
  s.avoided.assign(s.universe.size + 1, 0);
  s.scanned.assign(s.universe.size + 1, 0);
  if (!s.universe.Valid(s.player.sector)) s.player.sector = 1;
  s.explored[s.player.sector] = 1;
  for (const auto& [sector, count, mode] : setup.enemies) {
    if (!s.universe.Valid(sector) || sector <= kFedSpaceLast || count <= 0) continue;
    s.enemies[static_cast<int16_t>(sector)] = EnemyForce{count, mode, "Rogue Mercenaries"};
  }
  for (const auto& [sector, percent] : setup.navhaz)
    if (s.universe.Valid(sector)) s.universe.at(sector).navhaz = static_cast<int16_t>(percent);
  s.created = now;
  s.initial_age = std::max(1, setup.initial_age);
  s.last_day = DayOf(now);
  for (const auto& [sector, count] : setup.mines) {
    if (s.universe.Valid(sector) && count > 0) s.mines[sector] = count;
  }
  return s;
}

Game::Game(GameState state, GameClock& clock) : s_(std::move(state)), clock_(clock) {}

int64_t Game::DayNumber() const {
  return DayOf(clock_.Now());
}

int32_t Game::RunningDays() const {
  int64_t days = s_.initial_age + (DayNumber() - DayOf(s_.created));
  return static_cast<int32_t>(std::max<int64_t>(1, days));
}

int Game::DailyReset() {
  int64_t today = DayNumber();
  if (today <= s_.last_day) return 0;
  int days = static_cast<int>(std::min<int64_t>(today - s_.last_day, 365));
  s_.last_day = today;
  s_.player.turns = s_.player.turns_per_day;
  RecoverPorts(days);
  ProduceOnPlanets(s_.universe, days);
  // Busts clear on every fourteenth day of the game.
  if (RunningDays() / kBustClearingDays > (RunningDays() - days) / kBustClearingDays) {
    s_.busts.clear();
  }
  return days;
}

void Game::RecoverPorts(int days) {
  for (int sec = 1; sec <= s_.universe.size; ++sec) {
    Port& p = s_.universe.at(sec).port;
    if (!p.trades_goods()) continue;
    for (int k = 0; k < kProducts; ++k) {
      int64_t q =
          p.quantity[k] + static_cast<int64_t>(p.capacity[k]) * kRecoveryPercentPerDay * days / 100;
      p.quantity[k] = static_cast<int32_t>(std::min<int64_t>(q, p.capacity[k]));
    }
  }
}

MoveResult Game::CheckMove(int target) const {
  if (!s_.universe.Valid(target)) return MoveResult::kInvalidSector;
  if (target == s_.player.sector) return MoveResult::kSameSector;
  if (!here().WarpsTo(target)) return MoveResult::kNotAdjacent;
  if (s_.player.turns < s_.ship.turns_per_warp) return MoveResult::kNoTurns;
  return MoveResult::kMoved;
}

MoveResult Game::Move(int target) {
  MoveResult r = CheckMove(target);
  if (r != MoveResult::kMoved) return r;
  s_.player.turns -= s_.ship.turns_per_warp;
  s_.player.sector = static_cast<int16_t>(target);
  s_.explored[target] = 1;
  return r;
}

std::vector<int16_t> Game::Course(int from, int to) const {
  const Universe& u = s_.universe;
  if (!u.Valid(from) || !u.Valid(to)) return {};
  if (from == to) return {static_cast<int16_t>(from)};
  std::vector<int16_t> prev(u.size + 1, 0);
  std::deque<int> queue{from};
  prev[from] = static_cast<int16_t>(from);
  while (!queue.empty()) {
    int s = queue.front();
    queue.pop_front();
    for (int t : u.at(s).warps) {
      if (prev[t] != 0 || (t != to && Avoided(t))) continue;
      prev[t] = static_cast<int16_t>(s);
      if (t == to) {
        std::vector<int16_t> path{static_cast<int16_t>(to)};
        for (int x = to; x != from; x = prev[x]) path.push_back(prev[x]);
        std::reverse(path.begin(), path.end());
        return path;
      }
      queue.push_back(t);
    }
  }
  return {};
}

int32_t Game::Density(int sector) const {
  const Sector& s = s_.universe.at(sector);
  int64_t d = s.port.exists() ? 100 : 0;
  d += 500 * static_cast<int64_t>(s.planets.size());
  auto it = s_.fighters.find(static_cast<int16_t>(sector));
  if (it != s_.fighters.end()) d += 5 * int64_t{it->second.count};
  auto enemy = s_.enemies.find(static_cast<int16_t>(sector));
  if (enemy != s_.enemies.end()) d += 5 * int64_t{enemy->second.count};
  d += 21 * int64_t{s.navhaz};
  return static_cast<int32_t>(std::min<int64_t>(d, 999999999));
}

bool Game::ToggleAvoid(int sector) {
  s_.avoided[sector] = !s_.avoided[sector];
  return s_.avoided[sector] != 0;
}

void Game::ClearAvoids() {
  std::fill(s_.avoided.begin(), s_.avoided.end(), 0);
}

std::vector<int16_t> Game::AvoidedSectors() const {
  std::vector<int16_t> out;
  for (int s = 1; s <= s_.universe.size; ++s) {
    if (Avoided(s)) out.push_back(static_cast<int16_t>(s));
  }
  return out;
}

int32_t Game::FightersHere() const {
  auto it = s_.fighters.find(s_.player.sector);
  return it == s_.fighters.end() ? 0 : it->second.count;
}

bool Game::CanDeployHere() const {
  int s = s_.player.sector;
  return s > kFedSpaceLast && s != s_.universe.stardock;
}

bool Game::DeployFighters(int32_t count, bool corp, FighterMode mode) {
  int32_t here = FightersHere();
  if (count < 0 || static_cast<int64_t>(count) > static_cast<int64_t>(here) + s_.ship.fighters) {
    return false;
  }
  s_.ship.fighters += here - count;
  if (count == 0) {
    s_.fighters.erase(s_.player.sector);
    return true;
  }
  Deployment& d = s_.fighters[s_.player.sector];
  d.count = count;
  d.corp = corp && s_.player.corp != 0;
  d.mode = mode;
  return true;
}

void Game::AddLog(std::string text) {
  s_.log.push_back({clock_.Now(), std::move(text)});
}

EnemyForce* Game::EnemiesHere() {
  auto it = s_.enemies.find(s_.player.sector);
  return it == s_.enemies.end() ? nullptr : &it->second;
}

WaveResult Game::AttackEnemies(int32_t sent) {
  EnemyForce* e = EnemiesHere();
  if (e == nullptr) return {};
  sent = std::clamp<int32_t>(sent, 0, s_.ship.fighters);
  WaveResult r = Wave(sent, e->count, kMerchantOddsTenths);
  s_.ship.fighters -= r.lost;
  e->count -= r.destroyed;
  if (e->count <= 0) s_.enemies.erase(s_.player.sector);
  return r;
}

void Game::Retreat(int sector) {
  s_.player.turns = std::max(0, s_.player.turns - s_.ship.turns_per_warp);
  s_.player.sector = static_cast<int16_t>(sector);
}

}  // namespace qv::sim
