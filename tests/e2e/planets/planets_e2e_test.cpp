// Quorvane against the bundled game: the planet cycles from the home planet
// and ether probes, checked against what the game itself shows and keeps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "../trade/program_run.h"
#include "../trade/tmux_screen.h"
#include "database/config.h"
#include "database/datafile.h"
#include "database/sectors.h"
#include "session/game_state.h"
#include "sim/game.h"
#include "sim/planets.h"
#include "sim/state_file.h"
#include "sim/universe.h"
#include "support/fixture.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;
constexpr uint64_t kSeed = 1;
constexpr int kLong = 60000;

class PlanetsE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qv-planets-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    game = qv::sim::NewGame(GameOptions(), std::time(nullptr));
    // Home: a sector outside FedSpace a few warps from sector 1.
    qv::sim::Game g(game, clock_);
    for (int s = qv::sim::kFedSpaceLast + 1; s <= game.universe.size && home == 0; ++s) {
      const size_t hops = g.Course(s, 1).size() - 1;
      // Numbers of three digits from 600 are typed without Enter (the game's
      // field is full then), so no stray Enter reaches the game.
      if (s >= 600 && hops >= 2 && hops <= 3 && g.Course(1, s).size() - 1 <= 3) home = s;
    }
    ASSERT_NE(home, 0);
    auto& planets = game.universe.at(home).planets;
    planets.clear();
    qv::sim::Planet base{'M', "Home Base"};
    base.owned = true;
    base.citadel = 5;
    base.colonists = {100, 50, 0};
    planets.push_back(base);
    game.player.sector = static_cast<int16_t>(home);
  }
  void TearDown() override {
    std::error_code ignored;  // a game still writing its state may race the removal
    if (!std::getenv("QV_KEEP")) fs::remove_all(dir, ignored);
    ResetAllState();
  }
  static qv::sim::GameSetup GameOptions() {
    qv::sim::GameSetup setup;
    setup.seed = kSeed;
    return setup;
  }

  // The game's state file, and Quorvane's configuration and data file: the
  // Federation's ports known, and what `known` adds.
  void WriteFiles(void (*known)(const qv::sim::Universe&) = nullptr) {
    std::string error;
    ASSERT_TRUE(qv::sim::SaveStateFile((dir / "game.state").string(), game, &error)) << error;
    written_ = fs::last_write_time(dir / "game.state");
    qv::ConfigValues v;
    v.InstructionsOn = 0;
    v.AnsiOn = 1;
    v.BugleOn = 0;
    v.FileNames[0] = "PLANETS.QVN";
    std::ofstream(dir / "QUORVANE.CFG", std::ios::binary) << qv::FormatConfig(v);
    fs::path here = fs::current_path();
    fs::current_path(dir);
    ResetAllState();
    std::snprintf(qv::PathName, sizeof qv::PathName, "./PLANETS.QVN");
    qv::NumSectors = 1000;
    ASSERT_TRUE(qv::AllocateArrays());
    qv::InitDatabaseRecords();
    std::strcpy(qv::CurrProduct, "empty");
    qv::ACmdSent = 1;
    std::memcpy(qv::Sectors[1].PortType, "000", 4);
    std::memcpy(qv::Sectors[game.universe.stardock].PortType, "999", 4);
    if (known) known(game.universe);
    // The lane ends as the data file knows them already: no lanes to plot.
    int zeros = 0;
    for (int16_t s = 1; s <= 1000; ++s)
      if (std::strcmp(qv::Sectors[s].PortType, "000") == 0 && zeros < 3) qv::LaneList[zeros++] = s;
    qv::LaneList[3] = game.universe.stardock;
    qv::UpdateLanesOn = 0;
    qv::DatabaseError derror;
    ASSERT_TRUE(qv::SaveDataFile(&derror)) << derror.message;
    fs::current_path(here);
    ResetAllState();
  }
  std::string Command() const {
    return std::string(QV_BINARY_DIR) + "/quorvane 1 --line 'exec:" + QV_BINARY_DIR +
           "/sim/twgame --seed " + std::to_string(kSeed) + " --state " +
           (dir / "game.state").string() + "'";
  }
  std::unique_ptr<TmuxScreen> StartInTerminal() {
    auto screen = std::make_unique<TmuxScreen>(dir.string(), Command());
    EXPECT_TRUE(screen->started()) << "tmux is needed (scripts/install-deps.sh installs it)";
    EXPECT_TRUE(screen->WaitFor("(?=Help)? :", kLong)) << screen->Text();
    screen->Settle(1500, kLong);
    return screen;
  }
  // On a terminal the program draws its screen as it changes; on pipes it
  // writes every line once, as it scrolls off (the rest at the end).
  std::unique_ptr<ProgramPipe> Start(bool terminal = true, const std::string& game_options = "") {
    auto p = std::make_unique<ProgramPipe>(
        dir.string(),
        std::vector<std::string>{std::string(QV_BINARY_DIR) + "/quorvane", "1", "--line",
                                 "exec:" + std::string(QV_BINARY_DIR) + "/sim/twgame --seed " +
                                     std::to_string(kSeed) + " --state " +
                                     (dir / "game.state").string() + game_options},
        terminal);
    if (terminal) {
      EXPECT_TRUE(p->Expect("(?=Help)? :", kLong)) << p->output();
    }
    p->Settle(3000, kLong);
    return p;
  }
  // The game as it saved itself when the line closed.
  qv::sim::GameState SavedGame() {
    std::string error;
    std::optional<qv::sim::GameState> s =
        qv::sim::LoadStateFile((dir / "game.state").string(), &error);
    EXPECT_TRUE(s) << error;
    return s ? *s : qv::sim::GameState{};
  }
  // Quorvane's data file as it saved it.
  qv::DataFileImage SavedData() {
    std::ifstream f(dir / "PLANETS.QVN", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                               std::istreambuf_iterator<char>());
    qv::DataFileImage image;
    std::string problem;
    EXPECT_EQ(qv::ParseDataFile(bytes, &image, &problem), qv::DataFileError::kNone) << problem;
    return image;
  }
  void QuitAndWait(ProgramPipe& p) {
    p.Send("/q");
    EXPECT_EQ(p.Wait(kLong), 0) << p.output();
    std::ofstream(dir / "transcript.txt", std::ios::binary) << p.output();
    // The game writes its state once its line has closed.
    for (int i = 0; i < 50 && !StateWrittenAfterStart(); ++i) usleep(100000);
  }
  bool StateWrittenAfterStart() { return fs::last_write_time(dir / "game.state") > written_; }

  fs::path dir;
  qv::sim::GameState game;
  qv::sim::SystemGameClock clock_;
  int home = 0;
  fs::file_time_type written_;
};

long Number(const std::string& s) {
  std::string digits;
  for (char c : s)
    if (c >= '0' && c <= '9') digits += c;
  return std::atol(digits.c_str());
}

TEST_F(PlanetsE2eTest, ColonistsFromTerraAgreeWithThePlanetDisplay) {
  WriteFiles();
  auto screen = StartInTerminal();
  screen->Type("/o3");
  screen->Press("Enter");
  screen->Type("2");  // two cycles
  screen->Press("Enter");
  screen->Press("Enter");
  screen->Settle(1000, kLong);
  screen->Type("L");
  ASSERT_TRUE(screen->WaitFor("Planet command (?=help) [D]", kLong)) << screen->Text();
  screen->Type("/C");
  ASSERT_TRUE(screen->WaitFor("To which production area?", kLong)) << screen->Text();
  screen->Type("1");
  ASSERT_TRUE(screen->WaitFor("Colonizing:", 120000)) << screen->Text();
  screen->Settle(1000, kLong);
  std::smatch said;
  std::string text = screen->Text();
  ASSERT_TRUE(std::regex_search(
      text, said,
      std::regex("\nColonizing: 2 cycles, ([0-9]+) colonist groups left in the Fuel Ore area;\n"
                 "stopped: halt cycle reached\\.\n")))
      << text;
  const long moved = std::atol(said[1].str().c_str());
  EXPECT_EQ(moved, 100) << "two loads of 50 holds";
  EXPECT_NE(text.find("Halt cycle reached.  Colonizing halted."), std::string::npos);
  // The game's own display of the planet.
  screen->Type("D");
  ASSERT_TRUE(screen->WaitFor("2 Build 1", kLong)) << screen->Text();
  screen->Settle(1000, kLong);
  text = screen->Text();
  // The last display on the screen is the one just asked for.
  std::smatch row;
  const size_t last = text.rfind("\nFuel Ore ");
  ASSERT_NE(last, std::string::npos) << text;
  const std::string tail = text.substr(last);
  ASSERT_TRUE(std::regex_search(tail, row, std::regex("^\nFuel Ore +([0-9,]+) "))) << text;
  EXPECT_EQ(Number(row[1]), 100 + moved) << text;
  screen->Type("/q");
  EXPECT_TRUE(screen->WaitForEnd(kLong));
}

TEST_F(PlanetsE2eTest, ShieldsArriveInTheCitadel) {
  const struct {
    const char* name;
    int port;
    bool listed;  // a second planet in the sector, the home planet's name 45 long
  } cases[] = {
      {"class 0 port", 1, false},
      {"StarDock", game.universe.stardock, false},
      {"the nearest class 0 or 9 port (none typed)", 0, false},
      {"a long name in a landing list", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.listed) {
      auto& planets = game.universe.at(home).planets;
      planets[0].name = "The Long Winding Road Of Far Away Colony Rocks";
      planets.push_back({'K', "Other Rock"});
    }
    // The search for the nearest port needs the warps: all of them known.
    WriteFiles(c.port != 0 ? nullptr : +[](const qv::sim::Universe& u) {
      for (int s = 1; s <= u.size; ++s)
        for (size_t i = 0; i < u.at(s).warps.size() && i < 7; ++i)
          qv::Sectora[s].WarpTo[i] = u.at(s).warps[i];
      for (int s : u.class0) std::memcpy(qv::Sectors[s].PortType, "000", 4);
    });
    auto p = Start();
    p->Send("/o3\r1\r\r");
    p->Settle(1000, kLong);
    p->Send("L");
    if (c.listed) {
      ASSERT_TRUE(p->Expect("Land on which planet <Q to abort> ?", kLong)) << p->output();
      p->Send(std::to_string(qv::sim::PlanetNumber(game.universe, home, 0)) + "\r");
    }
    ASSERT_TRUE(p->Expect("Planet command (?=help) [D]", kLong)) << p->output();
    p->Send(c.port != 0 ? "/" + std::to_string(c.port) + "P" : "/P");
    ASSERT_TRUE(p->Expect("Shield purchasing:", 180000)) << p->output();
    p->Settle(1000, kLong);
    p->Send("D");
    ASSERT_TRUE(p->Expect("Planetary shields: ", kLong)) << p->output();
    p->Settle(500, kLong);
    const std::string out = p->output();
    QuitAndWait(*p);
    std::smatch said;
    ASSERT_TRUE(std::regex_search(
        out, said,
        std::regex("Shield purchasing: 1 cycle, ([0-9]+) shield points into the citadel")))
        << out;
    // The game's display after the cycle: its last word on the shields.
    const size_t display = out.rfind("Planetary shields: ");
    ASSERT_NE(display, std::string::npos);
    const long moved = std::atol(said[1].str().c_str());
    EXPECT_GT(moved, 0);
    EXPECT_EQ(std::atol(out.c_str() + display + std::strlen("Planetary shields: ")), moved);
    EXPECT_EQ(SavedGame().universe.at(home).planets[0].shields, moved);
    if (c.port == 0) {
      // The port the cycle flew to is at the least warps of any class 0 or 9 port.
      std::smatch at;
      ASSERT_TRUE(
          std::regex_search(out, at, std::regex("Press ESC now to stop in sector ([0-9]+)\\.")));
      qv::sim::Game g(game, clock_);
      auto hops = [&](int to) { return g.Course(home, to).size() - 1; };
      size_t nearest = hops(game.universe.stardock);
      for (int s : game.universe.class0) nearest = std::min(nearest, hops(s));
      EXPECT_EQ(hops(std::atoi(at[1].str().c_str())), nearest);
    }
  }
}

TEST_F(PlanetsE2eTest, ProbesFillSectorsTheGamesComputerThenKnows) {
  const struct {
    const char* name;
    const char* command;
    void (*known)(const qv::sim::Universe&);
    const char* chosen;  // what the program says of its choice, or ""
  } cases[] = {
      {"mode 2: the most sectors not seen this run", "/2E",
       [](const qv::sim::Universe& u) {
         for (int s = 1; s <= u.size; ++s)
           for (size_t i = 0; i < u.at(s).warps.size() && i < 7; ++i)
             qv::Sectora[s].WarpTo[i] = u.at(s).warps[i];
       },
       "Sector chosen so probe will visit"},
      {"mode 3: the sectors with one known warp in turn", "/3E",
       [](const qv::sim::Universe& u) {
         for (int s = 11; s <= 20; ++s) qv::Sectora[s].WarpTo[0] = u.at(s).warps[0];
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    game.ship.probes = 2;
    WriteFiles(c.known);
    auto p = Start(false);
    p->Send(c.command);
    p->Settle(6000, 180000);
    QuitAndWait(*p);
    const std::string out = p->output();
    if (*c.chosen) {
      EXPECT_NE(out.find(c.chosen), std::string::npos) << out;
    }
    // Two probes flew; the third launch found the tube empty and the launching stopped.
    std::vector<int> destinations;
    static const std::regex typed("destination for this probe : ([0-9]+)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), typed);
         it != std::sregex_iterator(); ++it)
      destinations.push_back(std::atoi((*it)[1].str().c_str()));
    ASSERT_EQ(destinations.size(), 2u) << out;
    EXPECT_NE(destinations[0], destinations[1]);
    if (std::string(c.command) == "/3E") {
      EXPECT_EQ(destinations[0], 11);
    }
    EXPECT_NE(out.find("No ether probe to launch.  Probe launching stopped."), std::string::npos);
    // Every sector a probe reported is known to the game's computer now.
    const qv::sim::GameState saved = SavedGame();
    static const std::regex entered("Probe entering sector : ([0-9]+)");
    std::set<int> reported;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), entered);
         it != std::sregex_iterator(); ++it)
      reported.insert(std::atoi((*it)[1].str().c_str()));
    EXPECT_TRUE(reported.count(destinations[0]) && reported.count(destinations[1])) << out;
    for (int s : reported) EXPECT_TRUE(saved.scanned[s] || saved.explored[s]) << s;
    // At the next prompt the computer was asked about them: the data file has
    // their ports as the game has them.
    const qv::DataFileImage data = SavedData();
    for (int s : reported) {
      const qv::sim::Port& port = game.universe.at(s).port;
      const std::string expected = !port.exists()         ? "emt"
                                   : port.port_class == 0 ? "000"
                                   : port.port_class == 9 ? "999"
                                                          : qv::sim::ClassLetters(port.port_class);
      EXPECT_EQ(data.records[s - 1].port_type, expected) << s;
    }
  }
}

// Other traders' fighters round the ship: the first probe is destroyed at its
// first sector, and no other is launched.
TEST_F(PlanetsE2eTest, ADestroyedProbeStopsTheLaunching) {
  game.ship.probes = 5;
  for (int16_t w : game.universe.at(home).warps)
    game.enemies[w] = qv::sim::EnemyForce{50, 0, "Rogue Mercenaries"};
  WriteFiles(+[](const qv::sim::Universe& u) {
    for (int s = 1; s <= u.size; ++s)
      for (size_t i = 0; i < u.at(s).warps.size() && i < 7; ++i)
        qv::Sectora[s].WarpTo[i] = u.at(s).warps[i];
  });
  auto p = Start(false);
  p->Send("/2E");
  p->Settle(6000, 120000);
  QuitAndWait(*p);
  const std::string out = p->output();
  EXPECT_NE(out.find("Probe Destroyed!"), std::string::npos) << out;
  size_t launches = 0;
  for (size_t at = out.find("destination for this probe"); at != std::string::npos;
       at = out.find("destination for this probe", at + 1))
    ++launches;
  EXPECT_EQ(launches, 1u) << out;
  EXPECT_EQ(SavedGame().ship.probes, 4);
}

// In a real terminal: the choice said on the screen, and ESC in the second
// before the next launch stops the launching.
TEST_F(PlanetsE2eTest, EscBeforeTheNextProbeStopsTheLaunching) {
  game.ship.probes = 5;
  WriteFiles(+[](const qv::sim::Universe& u) {
    for (int s = 1; s <= u.size; ++s)
      for (size_t i = 0; i < u.at(s).warps.size() && i < 7; ++i)
        qv::Sectora[s].WarpTo[i] = u.at(s).warps[i];
  });
  auto screen = StartInTerminal();
  screen->Type("/2E");
  ASSERT_TRUE(screen->WaitFor("Sector chosen so probe will visit", kLong)) << screen->Text();
  ASSERT_TRUE(screen->WaitFor("Press ESC now to halt lauching of E-probes", 120000))
      << screen->Text();
  screen->Press("Escape");
  screen->Settle(3000, kLong);
  const std::string text = screen->Text();
  screen->Type("/q");
  EXPECT_TRUE(screen->WaitForEnd(kLong));
  for (int i = 0; i < 50 && !StateWrittenAfterStart(); ++i) usleep(100000);
  EXPECT_EQ(SavedGame().ship.probes, 4) << text;
}

// Version 1.03 leaves its planet with L: a /C cycle there, the colonists on
// the game's own display.
TEST_F(PlanetsE2eTest, ColonistsInVersion103) {
  WriteFiles();
  auto p = Start(false, " --version 103");
  p->Send("/o3\r1\r\r");
  p->Settle(1000, kLong);
  p->Send("L");
  p->Settle(1000, kLong);
  p->Send("/C2");
  p->Settle(5000, 120000);
  p->Send("D");
  p->Settle(2000, kLong);
  QuitAndWait(*p);
  const std::string out = p->output();
  EXPECT_NE(out.find("Colonizing: 1 cycle, 50 colonist groups left in the Organics area;"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Blasting off from Home Base"), std::string::npos);
  EXPECT_EQ(SavedGame().universe.at(home).planets[0].colonists[qv::sim::kOrganics], 100);
}

// The game's server killed while /C waits in sector 1: Quorvane saves where
// the ship is and leaves cleanly when the player does not reconnect.
TEST_F(PlanetsE2eTest, LineDroppedInTheMiddleOfACycle) {
  WriteFiles();
  ProgramPipe server(dir.string(), {std::string(QV_BINARY_DIR) + "/sim/twgame", "--seed",
                                    std::to_string(kSeed), "--state", (dir / "game.state").string(),
                                    "--listen", "127.0.0.1:0", "--once"});
  ASSERT_TRUE(server.Expect("listening on 127.0.0.1:", kLong)) << server.output();
  server.Settle(300, kLong);
  std::smatch port;
  const std::string said = server.output();
  ASSERT_TRUE(std::regex_search(said, port, std::regex("listening on 127.0.0.1:([0-9]+)")));
  ProgramPipe p(dir.string(),
                {std::string(QV_BINARY_DIR) + "/quorvane", "1", "--line",
                 "telnet://127.0.0.1:" + port[1].str()},
                true);
  ASSERT_TRUE(p.Expect("(?=Help)? :", kLong)) << p.output();
  p.Settle(1500, kLong);
  p.Send("L");
  ASSERT_TRUE(p.Expect("Planet command (?=help) [D]", kLong)) << p.output();
  p.Send("/C1");
  ASSERT_TRUE(p.Expect("Press ESC now to stop in sector 1.", kLong)) << p.output();
  ASSERT_GT(server.pid(), 0);
  ASSERT_EQ(kill(server.pid(), SIGKILL), 0);
  server.Wait(kLong);
  ASSERT_TRUE(p.Expect("Press R to connect again", kLong)) << p.output();
  p.Send("x");
  EXPECT_EQ(p.Wait(kLong), 0) << p.output();
  EXPECT_NE(p.output().find("stopped: the line closed."), std::string::npos) << p.output();
  EXPECT_EQ(SavedData().header.current_sector, 1) << "saved where the ship stopped";
}

}  // namespace
}  // namespace qvtest
