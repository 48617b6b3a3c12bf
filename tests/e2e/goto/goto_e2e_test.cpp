// Go-to and explore in a real terminal against the bundled game: Quorvane in
// tmux at 80 x 25, the game kept in a state file that the test prepares and
// reads back, so that the database, the game's own state and the screen can
// be compared.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "database/config.h"
#include "database/datafile.h"
#include "database/run_options.h"
#include "database/sectors.h"
#include "e2e/trade/program_run.h"
#include "e2e/trade/tmux_screen.h"
#include "session/game_state.h"
#include "sim/game.h"
#include "sim/state_file.h"
#include "support/fixture.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;
constexpr int kLong = 60000;
constexpr int kVeryLong = 110000;

bool Adjacent(const qv::sim::Universe& u, int a, int b) {
  return u.at(a).WarpsTo(b) || u.at(b).WarpsTo(a);
}

// Grows `path` to hops + 1 sectors outside FedSpace, without NavHaz or
// planets, each new one next to the last and to no earlier one.
bool Extend(const qv::sim::Universe& u, std::vector<int16_t>& path, size_t hops, int* budget) {
  if (path.size() == hops + 1) return true;
  if (--*budget < 0) return false;
  for (int16_t w : u.at(path.back()).warps) {
    const qv::sim::Sector& sec = u.at(w);
    if (w <= qv::sim::kFedSpaceLast || sec.navhaz > 0 || !sec.planets.empty()) continue;
    bool apart = true;
    for (size_t j = 0; j + 1 < path.size() && apart; ++j)
      apart = path[j] != w && !Adjacent(u, path[j], w);
    if (!apart || w == path.back()) continue;
    path.push_back(w);
    if (Extend(u, path, hops, budget)) return true;
    path.pop_back();
  }
  return false;
}

// A course of exactly `hops` warps from `start` in the game's own plot. The
// generated universes are narrower than twenty warps, so the test walks a
// path and has the game avoid every other neighbour of it (as a player
// would, in the computer): the plotter's course is then that path.
std::vector<int16_t> LongCourse(qv::sim::GameState& s, int start, size_t hops) {
  std::vector<int16_t> path{static_cast<int16_t>(start)};
  int budget = 200000;
  if (!Extend(s.universe, path, hops, &budget)) return {};
  for (int16_t p : path)
    for (int n = 1; n <= s.universe.size; ++n)
      if (Adjacent(s.universe, p, n) && std::find(path.begin(), path.end(), n) == path.end())
        s.avoided[n] = 1;
  qv::sim::FixedGameClock clock(0);
  qv::sim::Game g(s, clock);
  return g.Course(start, path.back()) == path ? path : std::vector<int16_t>{};
}

class GoToE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qv-goto-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    if (!std::getenv("QV_KEEP")) fs::remove_all(dir);
    ResetAllState();
  }

  // A new game of the seed's universe with a holographic scanner, in `start`.
  qv::sim::GameState NewGame(int start) {
    qv::sim::GameSetup setup;
    setup.seed = 1;
    setup.player.sector = static_cast<int16_t>(start);
    setup.ship.holo_scanner = true;
    return qv::sim::NewGame(setup, std::time(nullptr));
  }
  void SaveGame(const qv::sim::GameState& s) {
    std::string error;
    ASSERT_TRUE(qv::sim::SaveStateFile((dir / "game.state").string(), s, &error)) << error;
  }
  qv::sim::GameState Game() {
    std::string error;
    auto s = qv::sim::LoadStateFile((dir / "game.state").string(), &error);
    EXPECT_TRUE(s.has_value()) << error;
    return s ? *s : qv::sim::GameState{};
  }

  // The configuration (options that last between sessions set by `tune`) and
  // a new data file of 1000 sectors with empty holds.
  void WriteFiles(const std::function<void(qv::ConfigValues&)>& tune, int16_t navhaz = 1) {
    qv::ConfigValues v;
    v.InstructionsOn = 0;
    v.AnsiOn = 1;
    v.BugleOn = 0;
    v.SaveCfgOtherOn = 3;
    v.DensityThreshold = 9998;  // scanning, never stopping for density
    v.FileNames[0] = "GOTO.QVN";
    tune(v);
    std::ofstream(dir / "QUORVANE.CFG", std::ios::binary) << qv::FormatConfig(v);
    fs::path here = fs::current_path();
    fs::current_path(dir);
    ResetAllState();
    std::snprintf(qv::PathName, sizeof qv::PathName, "./GOTO.QVN");
    qv::NumSectors = 1000;
    ASSERT_TRUE(qv::AllocateArrays());
    qv::InitDatabaseRecords();
    std::strcpy(qv::CurrProduct, "empty");
    qv::ACmdSent = 1;
    qv::NavHazThreshold = navhaz;
    qv::SaveCfgOtherOn = 3;
    qv::DatabaseError error;
    ASSERT_TRUE(qv::SaveDataFile(&error)) << error.message;
    fs::current_path(here);
    ResetAllState();
  }
  qv::DataFileImage SavedData() {
    std::ifstream f(dir / "GOTO.QVN", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                               std::istreambuf_iterator<char>());
    qv::DataFileImage image;
    std::string problem;
    EXPECT_EQ(qv::ParseDataFile(bytes, &image, &problem), qv::DataFileError::kNone) << problem;
    return image;
  }

  std::string Command() {
    return std::string(QV_BINARY_DIR) + "/quorvane 1 --line 'exec:" + QV_BINARY_DIR +
           "/sim/twgame --state game.state'";
  }
  std::unique_ptr<TmuxScreen> Start() {
    auto screen = std::make_unique<TmuxScreen>(dir.string(), Command());
    EXPECT_TRUE(screen->started()) << "tmux is needed (scripts/install-deps.sh installs it)";
    EXPECT_TRUE(screen->WaitFor("(?=Help)? :", kLong)) << screen->Text();
    screen->Settle(1500, kLong);
    return screen;
  }
  // Run-time options of this session: {number, answer} ("" for a switch).
  void Options(TmuxScreen& screen, const std::vector<std::pair<std::string, std::string>>& set) {
    screen.Type("/o");
    for (const auto& [n, answer] : set) {
      screen.Type(n);
      screen.Press("Enter");
      if (!answer.empty()) {
        screen.Type(answer);
        screen.Press("Enter");
      }
    }
    screen.Press("Enter");
    screen.Settle(800, kLong);
  }
  void Quit(TmuxScreen& screen) {
    screen.Type("/q");
    EXPECT_TRUE(screen.WaitForEnd(kLong)) << screen.Text();
  }
  static std::string At(int16_t sector) { return "]:[" + std::to_string(sector) + "] (?=Help)? :"; }

  fs::path dir;
};

// /g to a sector twenty warps away, deploying a fighter in every sector,
// trading along and holo- and density-scanning: at the end the database, the
// game's info screen and its state, and the bottom line agree.
TEST_F(GoToE2eTest, TwentyWarpsDeployingTradingAndScanning) {
  qv::sim::GameState s = NewGame(11);
  const std::vector<int16_t> course = LongCourse(s, 11, 20);
  ASSERT_EQ(course.size(), 21u);
  SaveGame(s);
  const int16_t dest = course.back();
  WriteFiles([](qv::ConfigValues& v) { v.GHoloScanOn = 1; });
  auto screen = Start();
  Options(*screen, {{"6", "2"}, {"7", ""}});
  screen->Type("/" + std::to_string(dest) + "g");
  ASSERT_TRUE(screen->WaitFor(At(dest), kVeryLong)) << screen->Text();
  screen->Settle(2500, kLong);
  screen->Type("I");
  ASSERT_TRUE(screen->WaitFor("Current Sector : " + std::to_string(dest), kLong)) << screen->Text();
  screen->Settle(1000, kLong);
  const std::vector<std::string> rows = screen->Rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_NE(rows.back().find(std::to_string(dest)), std::string::npos) << screen->Text();
  Quit(*screen);

  const qv::sim::GameState g = Game();
  const qv::DataFileImage data = SavedData();
  EXPECT_EQ(g.player.sector, dest);
  EXPECT_EQ(data.header.current_sector, dest);
  int docked = 0, scanned = 0;
  for (size_t k = 1; k < course.size(); ++k) {
    const int16_t n = course[k];
    SCOPED_TRACE(n);
    const qv::DataRecord& r = data.records[n - 1];
    EXPECT_TRUE(r.sw & qv::ExploredSw);
    EXPECT_TRUE(g.explored[n]);
    // The warp into n, as the game has it, is in the database.
    EXPECT_NE(std::find(std::begin(data.records[course[k - 1] - 1].warps),
                        std::end(data.records[course[k - 1] - 1].warps), n),
              std::end(data.records[course[k - 1] - 1].warps));
    auto f = g.fighters.find(n);
    ASSERT_NE(f, g.fighters.end()) << "no fighter deployed";
    EXPECT_EQ(f->second.count, 1);
    EXPECT_EQ(r.fighters, 1);
    if (g.universe.at(n).port.docked_before) ++docked;
  }
  for (size_t n = 1; n < g.scanned.size(); ++n) scanned += g.scanned[n];
  EXPECT_EQ(g.ship.fighters, 30 - static_cast<int>(course.size() - 1));
  EXPECT_GT(docked, 0) << "no trade along the way";
  EXPECT_GT(scanned, 0) << "no holo scan";
}

// A /g stops in front of a sector the density scan finds dangerous.
TEST_F(GoToE2eTest, StopsBeforeADangerousSector) {
  const struct {
    const char* name;
    std::function<void(qv::sim::GameState&, int16_t)> place;  // on the fourth sector
    const char* said;
  } cases[] = {
      {"dense",
       [](qv::sim::GameState& s, int16_t n) {
         s.universe.at(n).planets.push_back({'M', "Crowded"});
       },
       "Density at/above threshold.  Take over."},
      {"NavHaz", [](qv::sim::GameState& s, int16_t n) { s.universe.at(n).navhaz = 5; },
       "NavHaz at/above threshold.  Take over."},
      {"anomaly", [](qv::sim::GameState& s, int16_t n) { s.universe.at(n).navhaz = 30; },
       "Annom set to Yes.  Take over."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    qv::sim::GameState s = NewGame(11);
    const std::vector<int16_t> course = LongCourse(s, 11, 5);
    ASSERT_EQ(course.size(), 6u);
    c.place(s, course[3]);
    SaveGame(s);
    WriteFiles([](qv::ConfigValues& v) { v.DensityThreshold = 141; });
    auto screen = Start();
    screen->Type("/" + std::to_string(course.back()) + "g");
    ASSERT_TRUE(screen->WaitFor(c.said, kLong)) << screen->Text();
    screen->Settle(2000, kLong);
    EXPECT_NE(screen->Text().find(At(course[2])), std::string::npos) << screen->Text();
    Quit(*screen);
    const qv::sim::GameState g = Game();
    EXPECT_EQ(g.player.sector, course[2]);
    EXPECT_FALSE(g.explored[course[3]]);
  }
}

// Enemy fighters stop the go-to where they are; the game's question is the
// player's to answer.
TEST_F(GoToE2eTest, StopsAtEnemyFighters) {
  qv::sim::GameState s = NewGame(11);
  const std::vector<int16_t> course = LongCourse(s, 11, 5);
  ASSERT_EQ(course.size(), 6u);
  s.enemies[course[3]] = qv::sim::EnemyForce{50, 0};
  SaveGame(s);
  WriteFiles([](qv::ConfigValues&) {});
  auto screen = Start();
  screen->Type("/" + std::to_string(course.back()) + "g");
  ASSERT_TRUE(screen->WaitFor("Enemy fighters (50).  Take over.", kLong)) << screen->Text();
  screen->Settle(2000, kLong);
  EXPECT_NE(screen->Text().find("Option? (A,D,I,P,Q,R,S,?)"), std::string::npos);
  screen->Type("R");  // the player's answer: retreat
  ASSERT_TRUE(screen->WaitFor(At(course[2]), kLong)) << screen->Text();
  screen->Settle(2500, kLong);
  EXPECT_EQ(screen->Text().find(At(course[4])), std::string::npos) << "the go-to went on";
  Quit(*screen);
  const qv::sim::GameState g = Game();
  EXPECT_EQ(g.player.sector, course[2]);
  EXPECT_FALSE(g.explored[course[4]]);
}

TEST_F(GoToE2eTest, FewerEnemyFightersThanTheAttackOptionAreFoughtAndTheGoToGoesOn) {
  qv::sim::GameState s = NewGame(11);
  const std::vector<int16_t> course = LongCourse(s, 11, 5);
  ASSERT_EQ(course.size(), 6u);
  s.enemies[course[2]] = qv::sim::EnemyForce{5, 0};
  SaveGame(s);
  WriteFiles([](qv::ConfigValues& v) { v.AttackFighters = 10; });  // 10 against 5
  auto screen = Start();
  screen->Type("/" + std::to_string(course.back()) + "g");
  ASSERT_TRUE(screen->WaitFor(At(course.back()), kVeryLong)) << screen->Text();
  screen->Settle(1500, kLong);
  Quit(*screen);
  const qv::sim::GameState g = Game();
  EXPECT_EQ(g.player.sector, course.back());
  EXPECT_EQ(g.enemies.count(course[2]), 0u);
  EXPECT_EQ(g.ship.fighters, 30 - 5);  // one for one at the ship's odds
}

// ESC stops the go-to where the ship is; /g alone takes it on to the
// destination.
TEST_F(GoToE2eTest, EscStopsAndGoToAloneResumes) {
  qv::sim::GameState s = NewGame(11);
  const std::vector<int16_t> course = LongCourse(s, 11, 8);
  ASSERT_EQ(course.size(), 9u);
  SaveGame(s);
  WriteFiles([](qv::ConfigValues&) {});
  auto screen = Start();
  screen->Type("/" + std::to_string(course.back()) + "g");
  ASSERT_TRUE(screen->WaitFor(At(course[2]), kLong)) << screen->Text();
  screen->Press("Escape");
  screen->Settle(3000, kLong);
  const qv::sim::GameState stopped = [&] {
    screen->Type("/q");
    EXPECT_TRUE(screen->WaitForEnd(kLong)) << screen->Text();
    return Game();
  }();
  const auto where = std::find(course.begin(), course.end(), stopped.player.sector);
  ASSERT_NE(where, course.end());
  EXPECT_LT(where - course.begin(), 6) << "ESC did not stop the go-to";
  // A new session: /g without a sector goes on to the destination kept.
  screen = Start();
  screen->Type("/" + std::to_string(course.back()) + "g");
  ASSERT_TRUE(screen->WaitFor(At(course[where - course.begin() + 1]), kLong)) << screen->Text();
  screen->Press("Escape");
  screen->Settle(3000, kLong);
  screen->Type("/g");
  ASSERT_TRUE(screen->WaitFor(At(course.back()), kVeryLong)) << screen->Text();
  screen->Settle(1000, kLong);
  Quit(*screen);
  EXPECT_EQ(Game().player.sector, course.back());
}

// /5e explores until the turn limit; every sector the ship entered is
// explored in the saved data file.
TEST_F(GoToE2eTest, ExploringUntilTheTurnLimit) {
  qv::sim::GameState s = NewGame(11);
  for (int n = 1; n <= s.universe.size; ++n) s.universe.at(n).navhaz = 0;
  SaveGame(s);
  WriteFiles([](qv::ConfigValues& v) {
    v.ExploreScanningOn = 1;
    v.GHoloScanOn = 1;
  });
  auto screen = Start();
  Options(*screen, {{"2", "960"}});
  screen->Type("/5e");
  ASSERT_TRUE(screen->WaitFor("Halt turn treshold reached.", kVeryLong)) << screen->Text();
  screen->Settle(1500, kLong);
  Quit(*screen);
  const qv::sim::GameState g = Game();
  const qv::DataFileImage data = SavedData();
  int entered = 0;
  for (int n = 1; n <= g.universe.size; ++n) {
    if (!g.explored[n]) continue;
    ++entered;
    EXPECT_TRUE(data.records[n - 1].sw & qv::ExploredSw) << n;
  }
  EXPECT_GT(entered, 5);
  EXPECT_LE(g.player.turns, 963);
  EXPECT_GE(g.player.turns, 945);
}

// The line drops in the middle of a go-to: the program saves what it learnt
// and leaves with status 0.
TEST_F(GoToE2eTest, ALineThatDropsMidGoToKeepsWhatWasLearnt) {
  qv::sim::GameState s = NewGame(11);
  const std::vector<int16_t> course = LongCourse(s, 11, 10);
  ASSERT_EQ(course.size(), 11u);
  SaveGame(s);
  WriteFiles([](qv::ConfigValues&) {});
  ProgramPipe p(dir.string(),
                {std::string(QV_BINARY_DIR) + "/quorvane", "1", "--line",
                 "exec:" + std::string(QV_BINARY_DIR) + "/sim/twgame --state game.state"},
                true);
  ASSERT_TRUE(p.Expect("(?=Help)? :", kLong)) << p.output();
  p.Settle(1500, kLong);
  p.Send("/" + std::to_string(course.back()) + "g");
  ASSERT_TRUE(p.Expect(At(course[3]), kLong)) << p.output();
  // The game's process, started by the program: the only child it has.
  std::ifstream children("/proc/" + std::to_string(p.pid()) + "/task/" + std::to_string(p.pid()) +
                         "/children");
  pid_t game = 0;
  children >> game;
  ASSERT_GT(game, 0);
  kill(game, SIGKILL);
  EXPECT_EQ(p.Wait(kLong), 0) << p.output();
  const qv::DataFileImage data = SavedData();
  for (int k = 1; k <= 3; ++k) EXPECT_TRUE(data.records[course[k] - 1].sw & qv::ExploredSw) << k;
}

}  // namespace
}  // namespace qvtest
