// Quorvane in a real terminal against the bundled game: the sell/steal cycle
// until a bust, a robbery, and quashing a neighbour's mines, each checked
// against what the game itself kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "../trade/program_run.h"
#include "../trade/tmux_screen.h"
#include "database/config.h"
#include "database/datafile.h"
#include "database/sectors.h"
#include "session/game_state.h"
#include "sim/game.h"
#include "sim/state_file.h"
#include "sim/steal.h"
#include "sim/universe.h"
#include "support/fixture.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;
constexpr uint64_t kSeed = 1;
constexpr int kLong = 100000;

// A trading port outside the Federation, a product it buys, and a
// neighbour of it.
struct Places {
  int port = 0, product = -1, neighbour = 0;
};

Places FindPlaces(const qv::sim::Universe& u) {
  for (int s = qv::sim::kFedSpaceLast + 1; s <= u.size; ++s) {
    const qv::sim::Sector& sec = u.at(s);
    if (!sec.port.trades_goods() || sec.warps.empty()) continue;
    for (int k = 0; k < qv::sim::kProducts; ++k)
      if (sec.port.Buys(k)) return {s, k, sec.warps.front()};
  }
  return {};
}

long Number(const std::string& s) {
  std::string digits;
  for (char c : s)
    if (c >= '0' && c <= '9') digits += c;
  return std::atol(digits.c_str());
}

class StealE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qv-steal-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    universe = qv::sim::GenerateUniverse(kSeed, 1000);
    places = FindPlaces(universe);
    ASSERT_NE(places.port, 0);
    WriteFiles();
  }
  void TearDown() override {
    if (!std::getenv("QV_KEEP")) fs::remove_all(dir);
    ResetAllState();
  }

  // A configuration with one data file; the data file knows the trader's
  // alignment and experience and the product aboard, as the ship
  // information would have told it.
  void WriteFiles() {
    qv::ConfigValues v;
    v.InstructionsOn = 0;
    v.BugleOn = 0;
    v.SaveCfgOtherOn = 3;  // the port reports are kept
    v.FileNames[0] = "STEAL.QVN";
    std::ofstream(dir / "QUORVANE.CFG", std::ios::binary) << qv::FormatConfig(v);
    fs::path here = fs::current_path();
    fs::current_path(dir);
    ResetAllState();
    std::snprintf(qv::PathName, sizeof qv::PathName, "./STEAL.QVN");
    qv::NumSectors = 1000;
    ASSERT_TRUE(qv::AllocateArrays());
    qv::InitDatabaseRecords();
    std::strcpy(qv::CurrProduct, qv::sim::ProductName(places.product));
    qv::CurrHolds = 50;
    qv::Alignment = -200;
    qv::Experience = 5000;
    qv::ACmdSent = 1;
    qv::SaveCfgOtherOn = 3;
    qv::DatabaseError error;
    ASSERT_TRUE(qv::SaveDataFile(&error)) << error.message;
    fs::current_path(here);
    ResetAllState();
  }
  // The game's command line, started at the port.
  std::string Game(const std::string& game_options) {
    return std::string(QV_BINARY_DIR) + "/sim/twgame --seed " + std::to_string(kSeed) +
           " --state game.state --alignment -200 --experience 5000 --holds 50 --sector " +
           std::to_string(places.port) + " " + game_options;
  }
  std::unique_ptr<TmuxScreen> Start(const std::string& game_options) {
    const std::string command =
        std::string(QV_BINARY_DIR) + "/quorvane 1 --line 'exec:" + Game(game_options) + "'";
    auto screen = std::make_unique<TmuxScreen>(dir.string(), command);
    EXPECT_TRUE(screen->started()) << "tmux is needed (scripts/install-deps.sh installs it)";
    EXPECT_TRUE(screen->WaitFor("(?=Help)? :", kLong)) << screen->Text();
    screen->Settle(1500, kLong);
    return screen;
  }
  void Quit(TmuxScreen& screen) {
    screen.Type("/q");
    EXPECT_TRUE(screen.WaitForEnd(kLong)) << screen.Text();
  }
  qv::DataFileImage SavedData() {
    std::ifstream f(dir / "STEAL.QVN", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                               std::istreambuf_iterator<char>());
    qv::DataFileImage image;
    std::string problem;
    EXPECT_EQ(qv::ParseDataFile(bytes, &image, &problem), qv::DataFileError::kNone) << problem;
    return image;
  }
  qv::sim::GameState SavedGame() {
    std::string error;
    std::optional<qv::sim::GameState> s =
        qv::sim::LoadStateFile((dir / "game.state").string(), &error);
    EXPECT_TRUE(s) << error;
    return s ? *s : qv::sim::GameState{};
  }

  fs::path dir;
  qv::sim::Universe universe;
  Places places;
};

TEST_F(StealE2eTest, SellStealUntilABustThenThePortIsRefused) {
  // Odds under which the game lets the first steal (its second docking) go
  // and busts the second (its fourth).
  qv::sim::GameSetup setup;
  setup.seed = kSeed;
  setup.player.experience = 5000;
  setup.player.sector = static_cast<int16_t>(places.port);
  const qv::sim::GameState start = qv::sim::NewGame(setup, 0);
  int odds = 2;
  while (odds < 100 &&
         (qv::sim::StealBusted(start, 50, odds, 2) || !qv::sim::StealBusted(start, 50, odds, 4)))
    ++odds;
  ASSERT_LT(odds, 100);
  auto screen = Start("--bust-odds " + std::to_string(odds) + " --cargo " +
                      std::to_string(places.product + 1) + ":50");
  // Haggling off (option 5), so that the cycles are quick.
  screen->Type("/o5\r\r");
  screen->Settle(1000, kLong);
  screen->Type("/s");
  ASSERT_TRUE(screen->WaitFor("Sell/steal:", kLong)) << screen->Text();
  const std::string after_cycle = screen->Text();
  EXPECT_NE(after_cycle.find("Busted!"), std::string::npos) << after_cycle;
  EXPECT_NE(after_cycle.find("Sell/steal: 2 cycles, 50 holds stolen; stopped: busted, the port "
                             "is marked."),
            std::string::npos)
      << after_cycle;
  screen->Type("/s");
  EXPECT_TRUE(screen->WaitFor("Busted at the port of sector " + std::to_string(places.port), kLong))
      << screen->Text();
  Quit(*screen);

  EXPECT_TRUE(SavedData().records[places.port - 1].sw & qv::BustedSw);
  qv::sim::GameState game = SavedGame();
  ASSERT_EQ(game.busts.size(), 1u);
  EXPECT_EQ(game.busts[0], places.port);
  // The bust took the cargo.
  EXPECT_EQ(game.ship.Used(), 0);
}

// The game ends in the middle of the cycle (killed eight seconds after its
// start): Quorvane says so, saves what it read of the game, and leaves.
TEST_F(StealE2eTest, LineDroppingMidCycleSavesWhatWasLearntAndLeaves) {
  ProgramPipe p(dir.string(), {std::string(QV_BINARY_DIR) + "/quorvane", "1", "--line",
                               "exec:timeout --foreground -s TERM 8 " +
                                   Game("--bust-odds 100000 --cargo " +
                                        std::to_string(places.product + 1) + ":50")});
  p.Settle(3000, kLong);
  p.Send("/s");
  EXPECT_EQ(p.Wait(kLong), 0) << p.output();
  EXPECT_NE(p.output().find("stopped: the line closed."), std::string::npos) << p.output();
  // What the session read of the game: where the ship is and the port's class.
  const qv::DataFileImage data = SavedData();
  const qv::DataRecord& port = data.records[places.port - 1];
  EXPECT_EQ(data.header.current_sector, places.port);
  EXPECT_TRUE(port.sw & qv::ExploredSw);
  EXPECT_STREQ(port.port_type, qv::sim::ClassLetters(universe.at(places.port).port.port_class));
  EXPECT_FALSE(port.sw & qv::BustedSw);
}

TEST_F(StealE2eTest, RobberyTakesWhatTheGameCounts) {
  auto screen = Start("--bust-odds 100000");
  screen->Type("/R");
  ASSERT_TRUE(screen->WaitFor("Robbing:", kLong)) << screen->Text();
  const std::string text = screen->Text();
  std::smatch game_said, we_said;
  ASSERT_TRUE(std::regex_search(text, game_said,
                                std::regex("Success! You got away with ([0-9,]+) credits")))
      << text;
  ASSERT_TRUE(std::regex_search(text, we_said, std::regex("Robbing: ([0-9]+) credits taken")))
      << text;
  EXPECT_EQ(Number(game_said[1]), Number(we_said[1]));
  Quit(*screen);
  EXPECT_EQ(SavedGame().player.credits, 20000 + Number(we_said[1]));
  EXPECT_NE(SavedData().records[places.port - 1].rob_day, 0);
}

TEST_F(StealE2eTest, QuashUntilNoMinesCountsWhatTheGameDestroyed) {
  auto screen = Start("--disruptors 20 --mines " + std::to_string(places.neighbour) + ":25");
  screen->Type("/" + std::to_string(places.neighbour) + "Q");
  ASSERT_TRUE(screen->WaitFor("Quash:", kLong)) << screen->Text();
  const std::string text = screen->Text();
  EXPECT_NE(text.find("Quash: 25 mines destroyed in sector " + std::to_string(places.neighbour) +
                      "; stopped: no mines left there."),
            std::string::npos)
      << text;
  // Back at the game's command prompt, not in its computer.
  EXPECT_NE(text.rfind("Command [TL="), std::string::npos);
  Quit(*screen);
  qv::sim::GameState game = SavedGame();
  EXPECT_EQ(game.mines.count(static_cast<int16_t>(places.neighbour)), 0u);
  EXPECT_LT(game.ship.disruptors, 20);
}

// ESC in the window after a disruptor stops at once, back at the command
// prompt, the total what the sector lost.
TEST_F(StealE2eTest, EscInTheQuashWindowStopsWithTheTotalSoFar) {
  auto screen = Start("--disruptors 20 --mines " + std::to_string(places.neighbour) + ":25");
  screen->Type("/" + std::to_string(places.neighbour) + "Q");
  ASSERT_TRUE(screen->WaitFor("Press ESC now to stop quashing", kLong)) << screen->Text();
  screen->Press("Escape");
  ASSERT_TRUE(screen->WaitFor("Quash:", kLong)) << screen->Text();
  const std::string text = screen->Text();
  std::smatch m;
  ASSERT_TRUE(std::regex_search(text, m,
                                std::regex("Quash: ([0-9]+) mines destroyed in sector [0-9]+; "
                                           "stopped: ESC\\.")))
      << text;
  EXPECT_NE(text.rfind("Command [TL="), std::string::npos);
  Quit(*screen);
  const qv::sim::GameState game = SavedGame();
  const auto left = game.mines.find(static_cast<int16_t>(places.neighbour));
  ASSERT_NE(left, game.mines.end());
  EXPECT_EQ(25 - left->second, std::atoi(m[1].str().c_str()));
  EXPECT_EQ(game.ship.disruptors, 19);
}

}  // namespace
}  // namespace qvtest
