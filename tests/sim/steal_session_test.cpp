// The port menu's robbery and the computer's mine disruptors, played with
// keys as Quorvane types them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "sim/steal.h"
#include "sim_test_util.h"

namespace qv::sim {
namespace {

using testing::TestGame;

// Plays keys with the given bust odds; all the game printed.
std::string PlayWithOdds(Game& game, const std::string& keys, int odds) {
  ScriptTerminal term(keys);
  Console con(term);
  SessionOptions opt;
  opt.style = {false, 200};
  opt.bust_odds = odds;
  Session session(game, con, opt);
  session.Run();
  return term.output();
}

// The first trading port outside the Federation.
int TradingPort(const Universe& u) {
  for (int s = kFedSpaceLast + 1; s <= u.size; ++s)
    if (u.at(s).port.trades_goods()) return s;
  return 0;
}

GameSetup At(int sector, int16_t alignment, int32_t experience) {
  GameSetup setup;
  setup.player.sector = static_cast<int16_t>(sector);
  setup.player.alignment = alignment;
  setup.player.experience = experience;
  return setup;
}

constexpr int kNoLuck = 1 << 30;

TEST(StealSession, RobberyIsOfferedAtAlignmentMinusOneHundredOnly) {
  const int port = TradingPort(GenerateUniverse(1, 1000));
  ASSERT_NE(port, 0);
  for (int16_t alignment : {int16_t{-100}, int16_t{-99}}) {
    TestGame t(At(port, alignment, 5000));
    const int32_t turns = t.game.player().turns;
    std::string out = PlayWithOdds(t.game, "PR\r R", kNoLuck);
    EXPECT_EQ(out.find("<R> Rob this Port") != std::string::npos, alignment == -100);
    EXPECT_EQ(out.find("Do you want to (R)ob credits or (S)teal product? (?=Help) ? ") !=
                  std::string::npos,
              alignment == -100);
    EXPECT_EQ(t.game.player().turns, alignment == -100 ? turns - 1 : turns);
  }
}

TEST(StealSession, StealTakesFromTheDockAndABustedTraderIsBustedAtOnce) {
  const int port = TradingPort(GenerateUniverse(1, 1000));
  TestGame t(At(port, -200, 5000));
  Port& dock = t.game.state().universe.at(port).port;
  const int32_t on_dock = OnDock(dock, 0);
  const int32_t most = std::min<int32_t>(t.game.ship().Empty(), on_dock);
  std::string out = PlayWithOdds(t.game, "PR\r S1\r", kNoLuck);
  EXPECT_NE(out.find("How many holds do you want to steal [" + std::to_string(most) + "]? "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Success! You got away with " + std::to_string(most) + " holds of Fuel Ore."),
            std::string::npos);
  EXPECT_EQ(t.game.ship().cargo[0], most);
  EXPECT_EQ(OnDock(dock, 0), on_dock - most);

  // Once busted there, the guards grab the trader before the product question.
  t.game.state().busts.push_back(static_cast<int16_t>(port));
  const int32_t experience = t.game.player().experience;
  out = PlayWithOdds(t.game, "PR\r S", kNoLuck);
  EXPECT_NE(out.find("Busted!"), std::string::npos);
  EXPECT_EQ(out.find("Which product"), std::string::npos);
  EXPECT_EQ(t.game.ship().Used(), 0);
  EXPECT_EQ(t.game.player().experience, experience - experience / 10);
}

TEST(StealSession, DisruptorOutcomes) {
  struct Case {
    const char* name;
    int32_t disruptors, mines;
    bool adjacent;
    const char* said;
    int32_t disruptors_after;
  };
  const Case cases[] = {
      {"none aboard", 0, 5, true, "You do not have any Mine Disruptors.", 0},
      {"not adjacent", 2, 5, false, "That is not an adjacent sector.", 2},
      {"no mines", 2, 0, true, "There are no mines in that sector.", 2},
      {"destroyed", 2, 5, true, "Your disruptor destroyed ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameSetup setup;
    setup.ship.disruptors = c.disruptors;
    TestGame t(setup);
    const Sector& one = t.game.universe().at(1);
    int target = one.warps.front();
    if (!c.adjacent) {
      target = kFedSpaceLast + 1;
      while (one.WarpsTo(target)) ++target;
    }
    if (c.mines) t.game.state().mines[static_cast<int16_t>(target)] = c.mines;
    std::string out = PlayWithOdds(t.game, "CWY" + std::to_string(target) + "\rQ", kNoLuck);
    EXPECT_NE(out.find(c.said), std::string::npos) << out;
    EXPECT_EQ(t.game.ship().disruptors, c.disruptors_after);
    const auto left = t.game.state().mines.find(static_cast<int16_t>(target));
    const int32_t mines_after = left == t.game.state().mines.end() ? 0 : left->second;
    if (c.disruptors_after < c.disruptors) {
      // What the game says it destroyed is what the sector lost.
      const size_t at = out.find(c.said) + std::strlen(c.said);
      EXPECT_EQ(c.mines - mines_after, std::atoi(out.c_str() + at));
      EXPECT_GT(c.mines - mines_after, 0);
    } else {
      EXPECT_EQ(mines_after, c.mines);
    }
  }
}

}  // namespace
}  // namespace qv::sim
