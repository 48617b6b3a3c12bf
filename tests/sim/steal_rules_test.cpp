// The bundled game's rules of stealing and robbing: the experience limits,
// what a bust costs, and the bust list.
#include <gtest/gtest.h>

#include "sim/steal.h"
#include "sim_test_util.h"

namespace qv::sim {
namespace {

GameState Game(int32_t experience) {
  GameSetup setup;
  setup.player.experience = experience;
  setup.player.sector = 20;
  return NewGame(setup, testing::kTestTime);
}

// Odds so long that only the experience limit busts.
constexpr int kNoLuck = 1 << 30;

TEST(StealRules, ExperienceLimits) {
  struct Case {
    int32_t experience, holds, credits;
    bool steal_busted, rob_busted;
  };
  const Case cases[] = {
      {7500, 250, 37500, true, false},  // a full ship needs more than 30 a hold
      {7501, 250, 37506, false, true},  // robbing: 5 credits a point at most
      {1500, 50, 0, true, false},
      {1501, 50, 7505, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.experience);
    GameState s = Game(c.experience);
    EXPECT_EQ(StealBusted(s, c.holds, kNoLuck, 1), c.steal_busted);
    if (c.credits) {
      EXPECT_EQ(RobBusted(s, c.credits, kNoLuck, 1), c.rob_busted);
    }
  }
  // Odds of one: every attempt is busted.
  EXPECT_TRUE(StealBusted(Game(100000), 1, 1, 1));
}

TEST(StealRules, BustCostsExperienceCargoAndHoldsAndListsThePort) {
  struct Case {
    int16_t holds;
    int32_t lost;
    int16_t left;
  };
  for (Case c : {Case{50, StealBustHolds(50), 46}, Case{50, RobBustHolds(10000), 1},
                 Case{3, StealBustHolds(5), 2}}) {
    GameState s = Game(5000);
    s.ship.holds = c.holds;
    s.ship.cargo = {0, 0, 2, 0};
    Bust(s, 20, c.lost);
    EXPECT_EQ(s.player.experience, 4500);
    EXPECT_EQ(s.ship.Used(), 0);
    EXPECT_EQ(s.ship.holds, c.left);
    EXPECT_TRUE(BustedAt(s, 20));
  }
}

TEST(StealRules, RobberyShowsLessThanThePortHasAndTakesIt) {
  GameState s = Game(5000);
  const int32_t credits = PortCredits(s, 20);
  EXPECT_GE(credits, 1000);
  // The shown amount plus its tenth is never more than the port has.
  const int32_t shown = ShownCredits(credits);
  EXPECT_LE(shown + shown / 10, credits);
  TakeCredits(s, 20, 500);
  EXPECT_EQ(PortCredits(s, 20), credits - 500);
  EXPECT_EQ(s.player.credits, 20500);
}

}  // namespace
}  // namespace qv::sim
