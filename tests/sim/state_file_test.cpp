// The game kept in a file: round trips, damaged files, atomic replacement.
#include "sim/state_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "sim_test_util.h"

namespace qv::sim {
namespace {

GameState PlayedGame() {
  GameSetup setup;
  setup.seed = 7;
  setup.sectors = 1200;
  setup.player.name = "Jo\tTester";  // a tab must survive
  setup.ship.psychic_probe = true;
  setup.ship.cargo = {3, 4, 5, 6};
  GameState s = NewGame(setup, testing::kTestTime);
  s.explored[2] = s.explored[700] = 1;
  s.avoided[33] = 1;
  s.scanned[34] = 1;
  s.fighters[400] = {25, true, FighterMode::kToll, 12};
  s.announcements.push_back("Don't leave FedSpace without it!\\ok");
  s.log.push_back({testing::kTestTime, "line one\nline two"});
  s.universe.at(12).port.quantity[1] = 5;
  s.mines[500] = 9;
  s.port_credits[12] = 4321;
  s.busts = {12, 640};
  s.ship.disruptors = 4;
  return s;
}

TEST(StateFile, RoundTripKeepsEverything) {
  GameState s = PlayedGame();
  std::string text = SerializeState(s);
  std::string error;
  std::optional<GameState> back = ParseState(text, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(SerializeState(*back), text);
  EXPECT_EQ(back->player.name, "Jo\tTester");
  EXPECT_EQ(back->fighters.at(400).mode, FighterMode::kToll);
  EXPECT_EQ(back->log[0].text, "line one\nline two");
  EXPECT_TRUE(back->avoided[33]);
  EXPECT_TRUE(back->scanned[34]);
  EXPECT_EQ(back->universe.at(1).warps, s.universe.at(1).warps);
  EXPECT_EQ(back->mines.at(500), 9);
  EXPECT_EQ(back->port_credits.at(12), 4321);
  EXPECT_EQ(back->busts, (std::vector<int16_t>{12, 640}));
  EXPECT_EQ(back->ship.disruptors, 4);
}

// The largest universe, played at its far end, comes back whole.
TEST(StateFile, LargestUniverseRoundTrips) {
  GameSetup setup;
  setup.seed = 11;
  setup.sectors = kMaxSectors;
  setup.player.sector = 19999;
  GameState s = NewGame(setup, testing::kTestTime);
  s.explored[20000] = 1;
  s.fighters[15000] = {7, false, FighterMode::kDefensive, 3};
  const std::string text = SerializeState(s);
  std::string error;
  std::optional<GameState> back = ParseState(text, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(SerializeState(*back), text);
  EXPECT_EQ(back->universe.size, 20000);
  EXPECT_EQ(back->player.sector, 19999);
  EXPECT_TRUE(back->explored[20000]);
  EXPECT_EQ(back->universe.at(20000).warps, s.universe.at(20000).warps);
}

// A file written before mines, disruptors, port credits and busts were kept
// still loads, with none of them.
TEST(StateFile, FileWithoutTheRobberyAndMineRecordsLoads) {
  std::string text = SerializeState(PlayedGame());
  for (const char* tag : {"\ndisruptors\t", "\nmines\t", "\nport_credits\t", "\nbusts\t"}) {
    for (size_t at; (at = text.find(tag)) != std::string::npos;)
      text.erase(at, text.find('\n', at + 1) - at);
  }
  std::string error;
  std::optional<GameState> back = ParseState(text, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_TRUE(back->mines.empty());
  EXPECT_TRUE(back->busts.empty());
  EXPECT_TRUE(back->port_credits.empty());
  EXPECT_EQ(back->ship.disruptors, 0);
}

TEST(StateFile, DamagedFilesAreRefusedWithAReason) {
  std::string good = SerializeState(PlayedGame());
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return t.replace(at, from.size(), to);
  };
  // The whole line that begins with start, its LF included.
  auto line = [&](const std::string& start) {
    size_t at = good.find("\n" + start);
    EXPECT_NE(at, std::string::npos) << start;
    return good.substr(at + 1, good.find('\n', at + 1) - at);
  };
  auto without = [&](const std::string& start) { return replace(line(start), ""); };
  auto doubled = [&](const std::string& start) {
    return replace(line(start), line(start) + line(start));
  };
  struct Case {
    std::string text;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"", "not a twgame state file"},
      {"hello\n", "not a twgame state file"},
      {replace("twgame-state\t1", "twgame-state\t9"), "format 9"},
      {good.substr(0, good.size() / 2), ""},
      {good.substr(0, good.rfind("end")), "cut short"},
      {replace("sector\t1\t", "sector\t0\t"), "sector out of range"},
      {replace("sector\t2\t", "sector\t99999\t"), "sector out of range"},
      {replace("\t2,3,4,5,6,7\n", "\t2,3,4,5,6,7,8\n"), "bad sector record"},
      {replace("\t2,3,4,5,6,7\n", "\t2,3,x\n"), "bad sector record"},
      {replace("\t2,3,4,5,6,7\n", "\t2,3,4000\n"), "bad sector record"},
      {replace("player\t", "plaayer\t"), "unknown record"},
      {good + "junk\n", "after the end"},
      {replace("explored\t", "explored\t99999,"), "explored"},
      {without("sector\t5\t"), "no record of sector 5 of 1200"},
      {doubled("sector\t5\t"), "sector 5 twice"},
      {replace("sector\t6\t", "sector\t5\t"), "sector 5 twice"},
      {replace("universe\t7\t1200\t", "universe\t7\t5000\t"), "no record of sector 1201 of 5000"},
      {doubled("port\t12\t"), "port of sector 12 twice"},
      {doubled("fighters\t400\t"), "fighters of sector 400 twice"},
      {doubled("universe\t"), "universe record twice"},
      {doubled("player\t"), "player record twice"},
      {doubled("time\t"), "time record twice"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseState(c.text, &error)) << c.reason;
    EXPECT_FALSE(error.empty());
    if (!c.reason.empty()) {
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
  }
}

TEST(StateFile, SavesAtomicallyAndLoadsBack) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("twgame_state_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string path = (dir / "game.twg").string();
  std::string error;
  EXPECT_FALSE(LoadStateFile(path, &error));
  EXPECT_TRUE(error.empty()) << "a missing file is a new game, not an error";

  GameState s = PlayedGame();
  ASSERT_TRUE(SaveStateFile(path, s, &error)) << error;
  s.player.credits = 4242;
  ASSERT_TRUE(SaveStateFile(path, s, &error)) << error;
  auto back = LoadStateFile(path, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->player.credits, 4242);
  int files = 0;
  for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1) << "no temporary file is left behind";

  // A save that cannot be written leaves the old file as it was.
  std::string missing_dir = (dir / "nope" / "game.twg").string();
  EXPECT_FALSE(SaveStateFile(missing_dir, s, &error));
  EXPECT_FALSE(error.empty());

  std::ofstream(path, std::ios::trunc) << "twgame-state\t1\nuniverse\t1\n";
  EXPECT_FALSE(LoadStateFile(path, &error));
  EXPECT_NE(error.find("damaged state file"), std::string::npos) << error;
  fs::remove_all(dir);
}

TEST(StateFile, AGameResumesWhereItWasLeft) {
  testing::TestGame t;
  testing::Play(t.game, "2\r8\rCV44\rQ");
  std::string error;
  auto back = ParseState(SerializeState(t.game.state()), &error);
  ASSERT_TRUE(back) << error;
  FixedGameClock clock(testing::kTestTime);
  Game resumed(std::move(*back), clock);
  EXPECT_EQ(resumed.player().sector, 8);
  EXPECT_TRUE(resumed.Explored(2));
  EXPECT_TRUE(resumed.Avoided(44));
  EXPECT_EQ(resumed.player().turns, t.game.player().turns);
}

}  // namespace
}  // namespace qv::sim
