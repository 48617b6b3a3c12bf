// The bundled game's planets: landing, Terra, the planet menu, the citadel,
// the StarDock's shop, probes shot down, and what the state file keeps.
#include "sim/planets.h"

#include <gtest/gtest.h>

#include "sim/state_file.h"
#include "sim_test_util.h"

namespace qv::sim {
namespace {

using testing::After;
using testing::Play;
using testing::TestGame;

// A game in sector 500 with the player's planet there (and a second one when
// asked), a level-5 citadel.
TestGame WithHomePlanet(bool second = false) {
  GameSetup setup;
  setup.player.sector = 500;
  TestGame t(setup);
  auto& planets = t.game.state().universe.at(500).planets;
  planets.clear();
  Planet home{'M', "Home Base"};
  home.owned = true;
  home.citadel = 5;
  home.colonists = {100, 200, 300};
  planets.push_back(home);
  if (second) planets.push_back({'K', "Other Rock"});
  return t;
}

int HomeNumber(const Game& g) {
  return PlanetNumber(g.universe(), 500, 0);
}

TEST(SimPlanets, RegistryNumbersCountPlanetsInSectorOrder) {
  TestGame t;
  const Universe& u = t.game.universe();
  EXPECT_EQ(PlanetNumber(u, 1, 0), 1);  // Terra
  int number = 1;
  for (int s = 2; s <= u.size; ++s) {
    for (size_t i = 0; i < u.at(s).planets.size(); ++i) {
      ++number;
      ASSERT_EQ(PlanetNumber(u, s, i), number);
      const PlanetRef ref = FindPlanet(u, number);
      ASSERT_EQ(ref.sector, s);
      ASSERT_EQ(ref.index, i);
    }
  }
  EXPECT_EQ(FindPlanet(u, number + 1).sector, 0);
  EXPECT_EQ(FindPlanet(u, 0).sector, 0);
}

TEST(SimPlanets, LandingOnOnePlanetOrOneOfAList) {
  {
    TestGame t = WithHomePlanet();
    const std::string out = Play(t.game, "LQ");
    size_t p = After(out, "Landing sequence engaged...", 0);
    p = After(out, "Planet #" + std::to_string(HomeNumber(t.game)) + " in sector 500: Home Base",
              p);
    p = After(out, "Planet command (?=help) [D] ", p);
    EXPECT_NE(After(out, "Blasting off from Home Base\r\n", p), std::string::npos) << out;
    EXPECT_EQ(out.find("Registry#"), std::string::npos);
  }
  const struct {
    const char* name;
    std::string typed;
    const char* says;
  } cases[] = {
      {"the home planet", "", "Planet command (?=help) [D] "},
      {"abort", "Q", "Landing aborted."},
      {"no such planet", "99999\r", "Invalid registry number, landing aborted."},
      {"a planet elsewhere", "1\r", "That planet is not in this sector."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame t = WithHomePlanet(true);
    const std::string typed = c.typed.empty() ? std::to_string(HomeNumber(t.game)) + "\r" : c.typed;
    const std::string out = Play(t.game, "L" + typed + "Q");
    size_t p = After(out, "Registry# and Planet Name", 0);
    char entry[32];
    std::snprintf(entry, sizeof entry, "<%3d> Home Base", HomeNumber(t.game));
    p = After(out, entry, p);
    p = After(out, "Level 5", p);
    p = After(out, "Land on which planet <Q to abort> ? ", p);
    EXPECT_NE(After(out, c.says, p), std::string::npos) << out;
  }
}

TEST(SimPlanets, TerraGivesColonistsForTheEmptyHolds) {
  TestGame t;  // sector 1, 50 empty holds
  const std::string out = Play(t.game, "L T\r");
  size_t p = After(out, "<Land on Terra>", 0);
  p = After(out, "[Pause]", p);
  p = After(out, "Do you wish to (L)eave or (T)ake Colonists? [T] ", p);
  p = After(out, "How many groups of Colonists do you want to take ([50] empty holds) ? ", p);
  EXPECT_NE(After(out, "The Colonists file aboard your ship.", p), std::string::npos) << out;
  EXPECT_EQ(t.game.ship().cargo[kColonists], 50);
}

TEST(SimPlanets, ColonistsAndProductTakenAndLeft) {
  TestGame t = WithHomePlanet();
  t.game.ship().cargo[kColonists] = 40;
  t.game.ship().cargo[kFuelOre] = 10;
  // Quorvane's keys: 40 groups into Organics, 10 Fuel Ore left, 5 taken back.
  const std::string out = Play(t.game, "LS\rL2\rT\rL1\rT\rT15\rDQ");
  const Planet& home = t.game.universe().at(500).planets[0];
  EXPECT_EQ(home.colonists[kOrganics], 240);
  EXPECT_EQ(home.product[kFuelOre], 5);
  EXPECT_EQ(t.game.ship().cargo[kColonists], 0);
  EXPECT_EQ(t.game.ship().cargo[kFuelOre], 5);
  EXPECT_NE(out.find("How many groups of Colonists do you want to leave ([40] on board) ? "),
            std::string::npos);
  EXPECT_NE(out.find("How many holds of Fuel Ore do you want to leave ([10] on board) ? "),
            std::string::npos);
  EXPECT_NE(out.find("How many holds of Fuel Ore do you want to take ([10] on the planet) ? "),
            std::string::npos);
  // The display's Organics row: 240 thousand colonists at 7 per unit.
  EXPECT_NE(out.find("Organics        240          7         34"), std::string::npos) << out;
}

TEST(SimPlanets, ShieldsIntoTheCitadelAndOut) {
  const struct {
    const char* name;
    int16_t citadel;
    std::string keys;
    int32_t planet, ship;
  } cases[] = {
      {"in", 5, "LCGT25\rQQ", 250, 50},
      {"out", 5, "LCGF10\rQQ", 0, 400},
      {"no generator below level 5", 4, "LCGQQ", 0, 300},
      {"too many tens", 5, "LCGT99\rQQ", 300, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame t = WithHomePlanet();
    Planet& home = t.game.state().universe.at(500).planets[0];
    home.citadel = c.citadel;
    if (std::string(c.name) == "out") home.shields = 100;
    t.game.ship().shields = 300;
    const std::string out = Play(t.game, c.keys);
    EXPECT_EQ(home.shields, c.planet) << out;
    EXPECT_EQ(t.game.ship().shields, c.ship);
    EXPECT_NE(out.find("Citadel command (?=help) "), std::string::npos);
  }
}

TEST(SimPlanets, StarDockShopSellsShieldsAndLeavesWithThreeQuits) {
  GameSetup setup;
  TestGame probe_universe(setup);
  setup.player.sector = probe_universe.game.universe().stardock;
  TestGame t(setup);
  // Quorvane's keys at a class 9 port.
  const std::string out = Play(t.game,
                               "PS   S P"
                               "C100\rQQQ");
  size_t p = After(out, "Enter your choice [T] ? ", 0);
  p = After(out, "StarDock", p);
  p = After(out, "Where to? (?=Help) ", p);
  p = After(out, "Which item do you wish to buy? (A,B,C,Q,?) ", p);
  p = After(out, "How many shield points do you want to buy (Max ", p);
  p = After(out, "You blast off from the StarDock.", p);
  EXPECT_NE(After(out, "Command [", p), std::string::npos) << out;
  EXPECT_EQ(t.game.ship().shields, 100);
}

TEST(SimPlanets, EnemyFightersDestroyAProbe) {
  GameSetup setup;
  setup.ship.probes = 2;
  TestGame t(setup);
  const std::vector<int16_t> course = t.game.Course(1, 600);
  ASSERT_GE(course.size(), 3u);
  t.game.state().enemies[course[1]] = EnemyForce{20, 0, "Rogue Mercenaries"};
  const std::string out = Play(t.game, "E600\r");
  EXPECT_NE(out.find("Probe entering sector : " + std::to_string(course[1])), std::string::npos);
  EXPECT_NE(out.find("Probe Destroyed!"), std::string::npos);
  EXPECT_EQ(out.find("Probe entering sector : " + std::to_string(course[2])), std::string::npos);
  EXPECT_EQ(t.game.ship().probes, 1);
}

TEST(SimPlanets, ProductionFollowsTheColonists) {
  Universe u = GenerateUniverse(1, 1000);
  Planet& terra = u.at(1).planets[0];
  terra.colonists = {1500, 700, 0};
  ProduceOnPlanets(u, 2);
  EXPECT_EQ(terra.product[kFuelOre], 1000);  // 1,500 at 3 a unit, two days
  EXPECT_EQ(terra.product[kOrganics], 200);  // 700 at 7
  EXPECT_EQ(terra.product[kEquipment], 0);
}

TEST(SimPlanets, StateFileKeepsColoniesAndReadsOlderFiles) {
  TestGame t = WithHomePlanet();
  t.game.state().universe.at(500).planets[0].shields = 1230;
  t.game.state().universe.at(500).planets[0].product = {1, 2, 3};
  const std::string text = SerializeState(t.game.state());
  std::string error;
  std::optional<GameState> back = ParseState(text, &error);
  ASSERT_TRUE(back) << error;
  const Planet& home = back->universe.at(500).planets[0];
  EXPECT_TRUE(home.owned);
  EXPECT_EQ(home.citadel, 5);
  EXPECT_EQ(home.shields, 1230);
  EXPECT_EQ(home.colonists[kEquipment], 300);
  EXPECT_EQ(home.product[kOrganics], 2);
  // A file written before colonies: its planets are bare.
  std::string older;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("colony", 0) != 0) older += line + "\n";
  back = ParseState(older, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_FALSE(back->universe.at(500).planets[0].owned);
}

}  // namespace
}  // namespace qv::sim
