// Another trader's fighters: one wave's rule, the encounter a move brings,
// and their place in the density scan, the options and the state file.
#include "sim/combat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "sim/options.h"
#include "sim/sim_test_util.h"
#include "sim/state_file.h"

namespace qv::sim {
namespace {

using testing::Play;
using testing::TestGame;

TEST(Combat, OneWave) {
  const struct {
    int32_t sent, enemy;
    int odds;
    int32_t destroyed, lost;
  } cases[] = {
      {10, 5, 10, 5, 5},     // enough: only the fighters it took are lost
      {5, 5, 10, 5, 5},      //
      {4, 5, 10, 4, 4},      // too few: all are lost, as many destroyed
      {10, 12, 12, 12, 10},  // odds 1.2: ten destroy twelve
      {10, 6, 12, 6, 5},     // five at 1.2 destroy six
      {0, 5, 10, 0, 0},      //
      {10, 0, 10, 0, 0},     //
  };
  for (const auto& c : cases) {
    const WaveResult r = Wave(c.sent, c.enemy, c.odds);
    EXPECT_EQ(r.destroyed, c.destroyed) << c.sent << " vs " << c.enemy;
    EXPECT_EQ(r.lost, c.lost) << c.sent << " vs " << c.enemy;
  }
}

// Sector 1 and a neighbour of it outside FedSpace, with fighters there.
struct Defended {
  TestGame t;
  int16_t target = 0;
  explicit Defended(int32_t count) {
    GameState& s = t.game.state();
    for (int n = 11; n <= s.universe.size && target == 0; ++n)
      for (int w : s.universe.at(n).warps)
        if (w > kFedSpaceLast && s.universe.at(w).WarpsTo(n) && target == 0) {
          s.player.sector = static_cast<int16_t>(n);
          target = static_cast<int16_t>(w);
        }
    s.enemies[target] = EnemyForce{count, 0, "Rogue Mercenaries"};
  }
  std::string Keys(const std::string& rest) const { return std::to_string(target) + "\r" + rest; }
};

TEST(Combat, AMoveIntoFightersAsksAndAnAttackClearsThem) {
  Defended d(5);
  const int16_t from = d.t.game.player().sector;
  const std::string out = Play(d.t.game, d.Keys("A10\r"));
  EXPECT_NE(out.find("Fighters: 5 (Rogue Mercenaries) [Defensive]"), std::string::npos);
  EXPECT_NE(out.find("Your fighters: 30 vs. theirs: 5\r\nOption? (A,D,I,P,Q,R,S,?) : "),
            std::string::npos);
  EXPECT_NE(out.find("How many fighters do you wish to use (0 to 30) [0] ? "), std::string::npos);
  EXPECT_NE(out.find("You destroyed all the fighters in the sector."), std::string::npos);
  EXPECT_EQ(d.t.game.player().sector, d.target);
  EXPECT_EQ(d.t.game.ship().fighters, 25);
  EXPECT_EQ(d.t.game.state().enemies.count(d.target), 0u);
  EXPECT_NE(from, d.target);
}

TEST(Combat, AWaveTooSmallAsksAgainAndARetreatGoesBack) {
  Defended d(50);
  const int16_t from = d.t.game.player().sector;
  const int32_t turns = d.t.game.player().turns;
  const std::string out = Play(d.t.game, d.Keys("A10\rR"));
  EXPECT_NE(out.find("You lost 10 fighter(s), 20 remain."), std::string::npos);
  EXPECT_NE(out.find("Your fighters: 20 vs. theirs: 40"), std::string::npos);
  EXPECT_EQ(d.t.game.player().sector, from);
  EXPECT_EQ(d.t.game.player().turns, turns - 6);  // there and back
  EXPECT_EQ(d.t.game.state().enemies.at(d.target).count, 40);
}

TEST(Combat, TheirFightersAreDenseAndNotOursToDeployAmong) {
  Defended d(50);
  const int32_t with = d.t.game.Density(d.target);
  GameState& s = d.t.game.state();
  EnemyForce kept = s.enemies.at(d.target);
  s.enemies.erase(d.target);
  EXPECT_EQ(with - d.t.game.Density(d.target), 250);  // 5 a fighter
  s.enemies[d.target] = kept;
  s.player.sector = d.target;  // a game that begins among them
  const std::string out = Play(d.t.game, "F");
  EXPECT_NE(out.find("There are fighters here that are not under your control."),
            std::string::npos);
  EXPECT_EQ(out.find("How many fighters"), std::string::npos);
}

TEST(Combat, OptionsPlaceThemAndTheStateFileKeepsThem) {
  std::string error;
  auto o = ParseOptions({"--enemy-fighters", "500:40:t", "--navhaz", "600:25"}, &error);
  ASSERT_TRUE(o.has_value()) << error;
  GameState s = NewGame(o->setup, testing::kTestTime);
  ASSERT_EQ(s.enemies.count(500), 1u);
  EXPECT_EQ(s.enemies.at(500).count, 40);
  EXPECT_EQ(s.enemies.at(500).mode, 2);
  EXPECT_EQ(s.universe.at(600).navhaz, 25);
  auto back = ParseState(SerializeState(s), &error);
  ASSERT_TRUE(back.has_value()) << error;
  EXPECT_EQ(back->enemies.at(500).count, 40);
  EXPECT_EQ(back->universe.at(600).navhaz, 25);
  for (const char* bad : {"500", "500:0", "500:5:x", "0:5", "x:5"})
    EXPECT_FALSE(ParseOptions({"--enemy-fighters", bad}, &error).has_value()) << bad;
}

}  // namespace
}  // namespace qv::sim
