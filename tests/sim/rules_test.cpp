// The game's rules: moving along warps, turns, fighters, avoids, the daily
// reset and port recovery.
#include <gtest/gtest.h>

#include "sim/game.h"
#include "sim_test_util.h"

namespace qv::sim {
namespace {

using testing::TestGame;

// The search starts at 2, so sector 1 is not a candidate even where it would qualify. A result of
// 0 means that each other sector is adjacent; Move(0) then answers kInvalidSector, and the
// kNotAdjacent check fails instead of passing by luck.
int NonNeighbour(const Game& g) {
  for (int s = 2; s <= g.universe().size; ++s) {
    if (s != g.player().sector && !g.here().WarpsTo(s)) return s;
  }
  return 0;
}

TEST(Rules, MovesOnlyAlongWarpsAndPaysTurns) {
  TestGame t;
  Game& g = t.game;
  int start_turns = g.player().turns;
  EXPECT_EQ(g.Move(NonNeighbour(g)), MoveResult::kNotAdjacent);
  EXPECT_EQ(g.Move(1), MoveResult::kSameSector);
  EXPECT_EQ(g.Move(0), MoveResult::kInvalidSector);
  EXPECT_EQ(g.Move(g.universe().size + 1), MoveResult::kInvalidSector);
  EXPECT_EQ(g.player().sector, 1);
  EXPECT_EQ(g.player().turns, start_turns);

  EXPECT_FALSE(g.Explored(4));
  EXPECT_EQ(g.Move(4), MoveResult::kMoved);
  EXPECT_EQ(g.player().sector, 4);
  EXPECT_TRUE(g.Explored(4));
  EXPECT_EQ(g.player().turns, start_turns - g.ship().turns_per_warp);
}

TEST(Rules, AMoveNeedsTheTurnsOfAWarp) {
  GameSetup setup;
  // Two turns are one short of a warp: the default ship pays 3, as the 6 turns for 2 hops in the
  // session tests show.
  setup.player.turns = setup.player.turns_per_day = 2;
  TestGame t(setup);
  EXPECT_EQ(t.game.Move(2), MoveResult::kNoTurns);
  EXPECT_EQ(t.game.player().sector, 1);
  EXPECT_EQ(t.game.player().turns, 2);
}

TEST(Rules, DailyResetRestoresTurnsAndPortStock) {
  TestGame t;
  Game& g = t.game;
  // The move spends turns, which gives the reset something to restore.
  g.Move(2);
  int port_sector = 0;
  for (int s = 11; s <= g.universe().size && !port_sector; ++s) {
    if (g.universe().at(s).port.trades_goods()) port_sector = s;
  }
  // A reference into the live state, so the checks below see what each reset does to this port.
  Port& p = g.state().universe.at(port_sector).port;
  p.quantity[0] = 0;
  EXPECT_EQ(g.DailyReset(), 0) << "same day: nothing changes";
  EXPECT_LT(g.player().turns, g.player().turns_per_day);
  int32_t running = g.RunningDays();

  t.clock.Advance(86400);
  EXPECT_EQ(g.DailyReset(), 1);
  EXPECT_EQ(g.player().turns, g.player().turns_per_day);
  // One day brings back a tenth of the capacity: an empty product with room for 2000 holds 200
  // after it.
  EXPECT_EQ(p.quantity[0], p.capacity[0] / 10);
  EXPECT_EQ(g.RunningDays(), running + 1);
  EXPECT_EQ(g.DailyReset(), 0);

  // At a tenth a day, 30 days would add three times the capacity, so this run reaches the upper
  // limit.
  t.clock.Advance(86400 * 30);
  g.DailyReset();
  EXPECT_EQ(p.quantity[0], p.capacity[0]) << "recovery stops at the port's capacity";
}

TEST(Rules, RunningDaysStartsFromTheGamesAge) {
  GameSetup setup;
  setup.initial_age = 30;
  TestGame t(setup);
  EXPECT_EQ(t.game.RunningDays(), 30);
  t.clock.Advance(2 * 86400);
  EXPECT_EQ(t.game.RunningDays(), 32);
}

TEST(Rules, CourseTakesTheShortestWayRoundAvoids) {
  TestGame t;
  Game& g = t.game;
  std::vector<int16_t> path = g.Course(1, 8);
  EXPECT_EQ(path, (std::vector<int16_t>{1, 2, 8}));
  g.ToggleAvoid(2);
  path = g.Course(1, 8);
  EXPECT_EQ(path, (std::vector<int16_t>{1, 7, 8}));
  g.ToggleAvoid(3);
  // The exact way to 9 is left open. The test asks for at least one sector between the ends, no
  // avoided sector on the way, and a warp under each step.
  path = g.Course(1, 9);
  ASSERT_GE(path.size(), 3u);
  for (int s : path) {
    EXPECT_NE(s, 2);
    EXPECT_NE(s, 3);
  }
  for (size_t i = 1; i < path.size(); ++i) {
    EXPECT_TRUE(g.universe().at(path[i - 1]).WarpsTo(path[i]));
  }
  g.ToggleAvoid(7);
  EXPECT_TRUE(g.Course(1, 8).empty()) << "sector 8 is only reached through 2 and 7";
  EXPECT_EQ(g.Course(5, 5), (std::vector<int16_t>{5}));
  EXPECT_EQ(g.Course(1, 2), (std::vector<int16_t>{1, 2})) << "an avoided end is still reached";
  EXPECT_EQ(g.AvoidedSectors(), (std::vector<int16_t>{2, 3, 7}));
  // ToggleAvoid returns the new state, so false means that 7 is no longer avoided.
  EXPECT_FALSE(g.ToggleAvoid(7));
  g.ClearAvoids();
  EXPECT_TRUE(g.AvoidedSectors().empty());
}

TEST(Rules, CourseIsEmptyWhenAvoidsCutTheWay) {
  TestGame t;
  Game& g = t.game;
  // Sector 500 is not among these neighbours, so the exception for an avoided end does not open a
  // way.
  for (int s : g.universe().at(1).warps) g.ToggleAvoid(s);
  EXPECT_TRUE(g.Course(1, 500).empty());
}

TEST(Rules, FightersMoveBetweenShipAndSector) {
  GameSetup setup;
  setup.ship.fighters = 100;
  TestGame t(setup);
  Game& g = t.game;
  EXPECT_FALSE(g.CanDeployHere()) << "FedSpace";
  g.state().player.sector = static_cast<int16_t>(g.universe().size);
  ASSERT_TRUE(g.CanDeployHere());

  // The number is what the sector shall hold afterwards, not an amount to add. With 100 fighters
  // in all, 40 leaves 60 aboard, 100 empties the ship and 0 takes them all back.
  EXPECT_TRUE(g.DeployFighters(40, false, FighterMode::kToll));
  EXPECT_EQ(g.ship().fighters, 60);
  EXPECT_EQ(g.FightersHere(), 40);
  EXPECT_FALSE(g.DeployFighters(101, false, FighterMode::kDefensive)) << "more than ship + sector";
  EXPECT_EQ(g.FightersHere(), 40);
  EXPECT_TRUE(g.DeployFighters(100, false, FighterMode::kOffensive));
  EXPECT_EQ(g.ship().fighters, 0);
  EXPECT_EQ(g.state().fighters.at(g.player().sector).mode, FighterMode::kOffensive);
  EXPECT_TRUE(g.DeployFighters(0, false, FighterMode::kDefensive));
  EXPECT_EQ(g.ship().fighters, 100);
  EXPECT_TRUE(g.state().fighters.empty());
}

TEST(Rules, StarDockSectorRefusesFighters) {
  TestGame t;
  t.game.state().player.sector = t.game.universe().stardock;
  EXPECT_FALSE(t.game.CanDeployHere());
}

}  // namespace
}  // namespace qv::sim
