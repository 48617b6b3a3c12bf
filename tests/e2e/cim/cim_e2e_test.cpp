// Quorvane on the bundled game in a real terminal: the major space lanes
// plotted at the first prompt, /k downloading games of 5000 and 20 000
// sectors, a move in a 20 000-sector one, pair searches on a charted game,
// each checked against the game's own state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "database/config.h"
#include "database/datafile.h"
#include "database/run_options.h"
#include "database/sectors.h"
#include "e2e/trade/tmux_screen.h"
#include "navigation/search_engine.h"
#include "navigation/search_state.h"
#include "navigation/trading_pairs.h"
#include "platform/headless_console.h"
#include "session/game_state.h"
#include "sim/clock.h"
#include "sim/game.h"
#include "sim/state_file.h"
#include "sim/universe.h"
#include "support/fixture.h"
#include "support/scratch_dir.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;
constexpr int kLong = 60000;

class CimE2eTest : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code ignored;
    if (!std::getenv("QV_KEEP")) fs::remove_all(dir, ignored);
    ResetAllState();
  }

  // The game of seed and size, with the sectors `known` explored, kept in
  // a state file; and a configuration with a data file that knows the ports
  // of the sectors `ports`.
  void Prepare(uint64_t seed, int size, const std::vector<int>& known,
               const std::vector<int>& ports, int start = 1, bool holo_scanner = false) {
    dir = MakeScratchDir("qv-cim");
    qv::sim::GameSetup setup;
    setup.seed = seed;
    setup.sectors = size;
    setup.player.sector = static_cast<int16_t>(start);
    setup.ship.holo_scanner = holo_scanner;
    game_state = qv::sim::NewGame(setup, clock_.Now());
    for (int s : known) game_state.explored[s] = 1;
    std::string error;
    ASSERT_TRUE(qv::sim::SaveStateFile((dir / "game.state").string(), game_state, &error)) << error;

    qv::ConfigValues v;
    v.InstructionsOn = 0;
    v.BugleOn = 0;
    v.SaveCfgOtherOn = 3;
    v.FileNames[0] = "CIM.QVN";
    std::ofstream(dir / "QUORVANE.CFG", std::ios::binary) << qv::FormatConfig(v);
    fs::path here = fs::current_path();
    fs::current_path(dir);
    ResetAllState();
    std::snprintf(qv::PathName, sizeof qv::PathName, "./CIM.QVN");
    qv::NumSectors = static_cast<int16_t>(size);
    ASSERT_TRUE(qv::AllocateArrays());
    qv::InitDatabaseRecords();
    qv::ACmdSent = 1;
    for (int s : ports) {
      const qv::sim::Port& port = game_state.universe.at(s).port;
      const char* letters = port.port_class == 0   ? "000"
                            : port.port_class == 9 ? "999"
                                                   : qv::sim::ClassLetters(port.port_class);
      std::memcpy(qv::Sectors[s].PortType, letters, 4);
    }
    qv::SaveCfgOtherOn = 3;
    qv::DatabaseError derror;
    ASSERT_TRUE(qv::SaveDataFile(&derror)) << derror.message;
    fs::current_path(here);
    ResetAllState();
  }

  std::unique_ptr<TmuxScreen> Start(uint64_t seed, int size) {
    const std::string game = std::string(QV_BINARY_DIR) + "/sim/twgame --seed " +
                             std::to_string(seed) + " --sectors " + std::to_string(size) +
                             " --state game.state";
    auto screen = std::make_unique<TmuxScreen>(
        dir.string(), std::string(QV_BINARY_DIR) + "/quorvane 1 --line 'exec:" + game + "'");
    EXPECT_TRUE(screen->started()) << "tmux is needed (scripts/install-deps.sh installs it)";
    return screen;
  }
  void Quit(TmuxScreen& screen) {
    screen.Type("/q");
    EXPECT_TRUE(screen.WaitForEnd(kLong)) << screen.Text();
  }

  qv::DataFileImage SavedData() {
    std::ifstream f(dir / "CIM.QVN", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                               std::istreambuf_iterator<char>());
    qv::DataFileImage image;
    std::string problem;
    EXPECT_EQ(qv::ParseDataFile(bytes, &image, &problem), qv::DataFileError::kNone) << problem;
    return image;
  }
  qv::sim::GameState GameAtTheEnd() {
    std::string error;
    auto s = qv::sim::LoadStateFile((dir / "game.state").string(), &error);
    EXPECT_TRUE(s.has_value()) << error;
    return s ? *s : game_state;
  }
  static std::vector<int16_t> Warps(const qv::DataRecord& r) {
    std::vector<int16_t> w;
    for (int16_t v : r.warps)
      if (v != 0) w.push_back(v);
    return w;
  }
  // Every warp the data file holds is one of the game's.
  void CheckWarpsAreReal(const qv::DataFileImage& data, const qv::sim::Universe& u) {
    for (int s = 1; s <= u.size; ++s)
      for (int16_t w : Warps(data.records[s - 1]))
        EXPECT_TRUE(u.at(s).WarpsTo(w)) << s << " > " << w;
  }

  void DownloadMatchesTheGame(uint64_t seed, int size);

  // A search typed at the prompt, and what it found when run here on the
  // same data file: the found sector of each column, in order.
  struct Search {
    const char* typed;  // after the slash command's letter
    char command;
    const char* keys;  // the /X subcommand
    int16_t depth;     // hops from a pair's partner to its found sector
    std::vector<int16_t> found;
  };
  // The game of seed and size, and a data file that knows every sector's
  // warps and port as the game has them; each search run on it here.
  void PrepareCharted(uint64_t seed, int size, std::vector<Search>& searches);

  fs::path dir;
  qv::sim::GameState game_state;
  qv::sim::SystemGameClock clock_;
};

TEST_F(CimE2eTest, LanesPlottedAtTheFirstPromptAndMarked) {
  constexpr uint64_t kSeed = 3;
  const qv::sim::Universe u = qv::sim::GenerateUniverse(kSeed, 1000);
  const std::vector<int> lane_ports = {1, u.class0[1], u.class0[2], u.stardock};
  Prepare(kSeed, 1000, {}, lane_ports);
  auto screen = Start(kSeed, 1000);
  ASSERT_TRUE(screen->WaitFor("Press any key to continue.", kLong)) << screen->Text();
  EXPECT_TRUE(screen->WaitFor("Major Space Lanes", 100)) << screen->Text();
  screen->Type(" ");
  ASSERT_TRUE(screen->WaitFor("(?=Help)? :", kLong)) << screen->Text();
  screen->Settle(2000, kLong);
  // The path to the StarDock runs along a lane: "Yes" in its MSL column, and
  // "MSL" in the sector summary on the bottom line.
  screen->Type("/" + std::to_string(u.stardock) + "d");
  ASSERT_TRUE(screen->WaitFor("Yes", kLong)) << screen->Text();
  screen->Settle(1000, kLong);
  EXPECT_NE(screen->Rows().back().find("Current: 1 000 MSL"), std::string::npos) << screen->Text();
  Quit(*screen);

  // The lanes are the game's own courses between the four ports.
  qv::sim::GameState end = GameAtTheEnd();
  qv::sim::SystemGameClock clock;
  qv::sim::Game game(end, clock);
  std::set<int> lanes;
  static constexpr int kPairs[8][2] = {{0, 3}, {3, 0}, {1, 3}, {3, 1},
                                       {2, 3}, {3, 2}, {1, 2}, {2, 1}};
  for (const auto& pair : kPairs) {
    std::vector<int16_t> path = game.Course(lane_ports[pair[0]], lane_ports[pair[1]]);
    ASSERT_FALSE(path.empty());
    lanes.insert(path.begin() + 1, path.end());
  }
  qv::DataFileImage data = SavedData();
  for (int s = 1; s <= 1000; ++s)
    EXPECT_EQ((data.records[s - 1].sw & qv::LaneSw) != 0, lanes.count(s) == 1) << s;
  // The warps learnt along them are the game's; unexplored sectors on a lane
  // learnt the next sector of some route.
  CheckWarpsAreReal(data, u);
  int learnt = 0;
  for (int s : lanes) learnt += Warps(data.records[s - 1]).empty() ? 0 : 1;
  EXPECT_GT(learnt, 0);
}

// /k in a game of size sectors: every known sector's warps and port as the
// game has them, nothing for the others, the lane ports from the answers.
void CimE2eTest::DownloadMatchesTheGame(uint64_t seed, int size) {
  const qv::sim::Universe u = qv::sim::GenerateUniverse(seed, size);
  std::vector<int> known;
  for (int s = 1; s <= size; ++s)
    if (s <= 10 || s % 3 == 0 || s == u.class0[1] || s == u.class0[2] || s == u.stardock)
      known.push_back(s);
  Prepare(seed, size, known, {});
  auto screen = Start(seed, size);
  ASSERT_TRUE(screen->WaitFor("(?=Help)? :", kLong)) << screen->Text();
  screen->Settle(1500, kLong);
  screen->Type("/k");
  ASSERT_TRUE(screen->WaitFor("Do you want to continue with this command?", kLong))
      << screen->Text();
  screen->Type("y");
  ASSERT_TRUE(screen->WaitFor("Enter another class 0 sector number", kLong)) << screen->Text();
  screen->Type(std::to_string(u.class0[1]));
  screen->Press("Enter");
  screen->Settle(500, kLong);
  screen->Type(std::to_string(u.class0[2]));
  screen->Press("Enter");
  ASSERT_TRUE(screen->WaitFor("Enter the class 9 sector number", kLong)) << screen->Text();
  screen->Type(std::to_string(u.stardock));
  screen->Press("Enter");
  ASSERT_TRUE(screen->WaitFor("Press any key to continue.", kLong)) << screen->Text();
  screen->Type(" ");
  screen->Settle(3000, kLong);
  ASSERT_TRUE(screen->WaitFor("(?=Help)? :", kLong)) << screen->Text();
  Quit(*screen);

  const qv::sim::GameState end = GameAtTheEnd();
  const qv::DataFileImage data = SavedData();
  ASSERT_EQ(data.records.size(), static_cast<size_t>(size));
  int ports = 0;
  for (int s : known) {
    const qv::DataRecord& r = data.records[s - 1];
    const qv::sim::Sector& sec = end.universe.at(s);
    EXPECT_EQ(Warps(r), std::vector<int16_t>(sec.warps.begin(), sec.warps.end())) << s;
    EXPECT_TRUE(r.sw & qv::ExploredSw) << s;
    if (!sec.port.trades_goods()) continue;
    ++ports;
    EXPECT_STREQ(r.port_type, qv::sim::ClassLetters(sec.port.port_class)) << s;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(r.quantities[k], sec.port.quantity[k]) << s << " " << k;
      EXPECT_EQ(r.percentage[k], '0' + sec.port.Percent(k) / 10) << s << " " << k;
    }
  }
  EXPECT_GT(ports, 500);
  EXPECT_STREQ(data.records[u.class0[1] - 1].port_type, "000");
  EXPECT_STREQ(data.records[u.stardock - 1].port_type, "999");
  for (int s = 1; s <= size; ++s) {
    if (std::find(known.begin(), known.end(), s) != known.end()) continue;
    EXPECT_STREQ(data.records[s - 1].port_type, "une") << s;
  }
  CheckWarpsAreReal(data, end.universe);
  EXPECT_EQ(data.header.lane_list[1], u.class0[1]);
  EXPECT_EQ(data.header.lane_list[2], u.class0[2]);
  EXPECT_EQ(data.header.lane_list[3], u.stardock);
}

void CimE2eTest::PrepareCharted(uint64_t seed, int size, std::vector<Search>& searches) {
  Prepare(seed, size, {}, {});
  fs::path here = fs::current_path();
  fs::current_path(dir);
  std::snprintf(qv::PathName, sizeof qv::PathName, "./CIM.QVN");
  qv::NumSectors = static_cast<int16_t>(size);
  ASSERT_TRUE(qv::AllocateArrays());
  qv::InitDatabaseRecords();
  qv::ACmdSent = 1;
  for (int s = 1; s <= size; ++s) {
    const qv::sim::Sector& sec = game_state.universe.at(s);
    const char* letters = !sec.port.exists()         ? "emt"
                          : sec.port.port_class == 0 ? "000"
                          : sec.port.port_class == 9 ? "999"
                                                     : qv::sim::ClassLetters(sec.port.port_class);
    std::memcpy(qv::Sectors[s].PortType, letters, 4);
    qv::Sectors[s].Switch |= qv::ExploredSw;
    for (size_t k = 0; k < sec.warps.size() && k < qv::MaxWarps; ++k)
      qv::Sectora[s].WarpTo[k] = sec.warps[k];
  }
  qv::SaveCfgOtherOn = 3;
  qv::DatabaseError derror;
  ASSERT_TRUE(qv::SaveDataFile(&derror)) << derror.message;
  qv::HeadlessConsole console;
  qv::SetConsole(&console);
  qv::ResetSearchState();
  qv::MinPercent = '0';
  for (Search& search : searches) {
    qv::GraphArray.assign(qv::MaxGraphArray + 1, 0);
    qv::CurrSector = 1;
    if (search.command == 'x') {
      qv::Command = 'x', qv::Depth = 0;
      qv::PreRecursive(1);
    } else {
      console.PushKeys(search.keys);
      qv::SpecializedPrompt(1);
    }
    search.found.assign(qv::GraphArray.begin(), qv::GraphArray.begin() + qv::NumFound);
  }
  qv::SetConsole(nullptr);
  fs::current_path(here);
  ResetAllState();
}

// Pair searches on a charted game, typed in the real terminal: each column
// of the screen ends at the found sector the search finds here on the same
// data file, and the sectors above it are a path of the game's warps from
// the start whose pair (the partner depth hops above) is one the game's
// ports make.
TEST_F(CimE2eTest, PairSearchesShowWhatTheGameHolds) {
  std::vector<Search> searches = {
      {"x", 'x', "", 1, {}},
      {"X", 'X', "2t", 3, {}},
  };
  PrepareCharted(5, 1000, searches);
  const qv::sim::Universe& u = game_state.universe;
  auto screen = Start(5, 1000);
  // The StarDock is known: the lanes are plotted first.
  ASSERT_TRUE(screen->WaitFor("Press any key to continue.", kLong)) << screen->Text();
  screen->Type(" ");
  ASSERT_TRUE(screen->WaitFor("(?=Help)? :", kLong)) << screen->Text();
  screen->Settle(1500, kLong);
  for (const Search& search : searches) {
    SCOPED_TRACE(search.typed);
    ASSERT_FALSE(search.found.empty());
    screen->Type(std::string("/") + search.typed);
    if (search.command == 'X') {
      ASSERT_TRUE(screen->WaitFor("Enter subcommand", kLong)) << screen->Text();
      screen->Type(search.keys);  // the kind's letter ends the entry
    }
    screen->Settle(1500, kLong);  // the results stay, the bottom line back under them
    const std::vector<std::string> rows = screen->Rows();
    for (size_t col = 0; col < search.found.size(); ++col) {
      // The column's path: the sector numbers from the top row down.
      std::vector<int> path{1};
      for (size_t r = 0; r < 15 && r < rows.size(); ++r) {
        const std::string cell = rows[r].size() > col * 15 + 4 ? rows[r].substr(col * 15, 4) : "";
        if (cell.find_first_not_of(" 0123456789") != std::string::npos ||
            std::atoi(cell.c_str()) == 0)
          break;
        path.push_back(std::atoi(cell.c_str()));
      }
      ASSERT_GE(path.size(), static_cast<size_t>(search.depth) + 1) << screen->Text();
      EXPECT_EQ(path.back(), search.found[col]) << screen->Text();
      for (size_t i = 1; i < path.size(); ++i)
        EXPECT_TRUE(u.at(path[i - 1]).WarpsTo(path[i])) << path[i - 1] << " > " << path[i];
      const int s = path.back(), p = path[path.size() - 1 - search.depth];
      ASSERT_TRUE(u.at(s).port.trades_goods() && u.at(p).port.trades_goods()) << p << " " << s;
      const std::string ls = qv::sim::ClassLetters(u.at(s).port.port_class);
      const std::string lp = qv::sim::ClassLetters(u.at(p).port.port_class);
      int opposite = 0;
      for (int j = 0; j < 3; ++j) opposite += ls[j] != lp[j];
      EXPECT_GE(opposite, search.command == 'x' ? 2 : 3) << lp << " and " << ls;
    }
    screen->Type(" ");
    screen->Settle(1000, kLong);
  }
  Quit(*screen);
}

TEST_F(CimE2eTest, DownloadOfA5000SectorGameMatchesTheGame) {
  DownloadMatchesTheGame(5, 5000);
}

TEST_F(CimE2eTest, DownloadOfA20000SectorGameMatchesTheGame) {
  DownloadMatchesTheGame(9, 20000);
}

// The sector's class and warps in the data file are the game's.
void ExpectExamined(const qv::DataRecord& r, const qv::sim::Sector& sec, int s) {
  const qv::sim::Port& port = sec.port;
  const char* cls = !port.exists()         ? "emt"
                    : port.port_class == 0 ? "000"
                    : port.port_class == 9 ? "999"
                                           : qv::sim::ClassLetters(port.port_class);
  EXPECT_STREQ(r.port_type, cls) << s;
  std::vector<int16_t> warps;
  for (int16_t v : r.warps)
    if (v != 0) warps.push_back(v);
  EXPECT_EQ(warps, std::vector<int16_t>(sec.warps.begin(), sec.warps.end())) << s;
  EXPECT_TRUE(r.sw & qv::ExploredSw) << s;
}

// A holo scan shows the neighbours; at the next prompt the program reads
// each unexplored one from the computer.
TEST_F(CimE2eTest, HoloScanRevealsSectorsExaminedAtTheNextPrompt) {
  constexpr uint64_t kSeed = 1;
  const qv::sim::Universe u = qv::sim::GenerateUniverse(kSeed, 1000);
  int start = 0;
  for (int s = 11; s <= u.size && start == 0; ++s)
    if (u.at(s).warps.size() >= 3) start = s;
  Prepare(kSeed, 1000, {start}, {}, start, true);
  auto screen = Start(kSeed, 1000);
  ASSERT_TRUE(screen->WaitFor("(?=Help)? :", kLong)) << screen->Text();
  screen->Settle(1500, kLong);
  screen->Type("SH");
  ASSERT_TRUE(screen->WaitFor("0 sectors remaining to be processed.", kLong)) << screen->Text();
  screen->Settle(1500, kLong);
  Quit(*screen);
  const qv::DataFileImage data = SavedData();
  for (int s : u.at(start).warps) ExpectExamined(data.records[s - 1], u.at(s), s);
}

// A universe of the largest size: the player moves from a sector above 5000
// to one of five digits by typing its number, and the sector display the game
// shows lands in the data file, whose size and version say what it holds.
TEST_F(CimE2eTest, MoveInTheLargestUniverseIsReadIntoTheDataFile) {
  constexpr uint64_t kSeed = 7;
  constexpr int kSize = 20000;
  const qv::sim::Universe u = qv::sim::GenerateUniverse(kSeed, kSize);
  ASSERT_EQ(u.size, kSize);
  int from = 0, to = 0;
  for (int s = 5001; s <= kSize && to == 0; ++s)
    for (int16_t w : u.at(s).warps)
      if (w >= 10000 && to == 0) from = s, to = w;
  ASSERT_NE(0, to);
  Prepare(kSeed, kSize, {from}, {}, from);
  auto screen = Start(kSeed, kSize);
  ASSERT_TRUE(screen->WaitFor("(?=Help)? :", kLong)) << screen->Text();
  screen->Settle(1500, kLong);
  screen->Type(std::to_string(to));  // five digits: the game needs no Enter
  ASSERT_TRUE(screen->WaitFor("Sector  : " + std::to_string(to), kLong)) << screen->Text();
  ASSERT_TRUE(screen->WaitFor("(?=Help)? :", kLong)) << screen->Text();
  screen->Settle(1500, kLong);
  Quit(*screen);
  EXPECT_EQ(GameAtTheEnd().player.sector, to);
  const qv::DataFileImage data = SavedData();
  EXPECT_EQ(data.header.version, 31);
  EXPECT_EQ(data.header.num_sectors, kSize);
  EXPECT_EQ(data.header.current_sector, to);
  ASSERT_EQ(data.records.size(), static_cast<size_t>(kSize));
  ExpectExamined(data.records[to - 1], u.at(to), to);
  CheckWarpsAreReal(data, u);
}

// /K examines every explored sector the data file knows nothing of, one by
// one (with the one-second ESC window after twenty), then plots the lanes
// now that the StarDock is known; /r then reads the ports' figures.
TEST_F(CimE2eTest, KnownListExaminedThenThePortReport) {
  constexpr uint64_t kSeed = 2;
  const qv::sim::Universe u = qv::sim::GenerateUniverse(kSeed, 1000);
  std::vector<int> known;
  for (int s = 1; s <= 24; ++s) known.push_back(s);
  known.push_back(u.stardock);
  Prepare(kSeed, 1000, known, {});
  auto screen = Start(kSeed, 1000);
  ASSERT_TRUE(screen->WaitFor("(?=Help)? :", kLong)) << screen->Text();
  screen->Settle(1500, kLong);
  screen->Type("/K");
  ASSERT_TRUE(screen->WaitFor("Press ESC now to end interrogation.", kLong)) << screen->Text();
  ASSERT_TRUE(screen->WaitFor("Press any key to continue.", kLong)) << screen->Text();
  screen->Type(" ");
  ASSERT_TRUE(screen->WaitFor("(?=Help)? :", kLong)) << screen->Text();
  screen->Settle(2000, kLong);
  screen->Type("/r");
  ASSERT_TRUE(screen->WaitFor("Do you want to continue with this command?", kLong))
      << screen->Text();
  screen->Press("Enter");
  screen->Settle(2000, kLong);
  Quit(*screen);

  const qv::sim::GameState end = GameAtTheEnd();
  const qv::DataFileImage data = SavedData();
  for (int s : known) {
    const qv::sim::Sector& sec = end.universe.at(s);
    ExpectExamined(data.records[s - 1], sec, s);
    if (!sec.port.trades_goods()) continue;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(data.records[s - 1].quantities[k], sec.port.quantity[k]) << s << " " << k;
      EXPECT_EQ(data.records[s - 1].percentage[k], '0' + sec.port.Percent(k) / 10) << s;
    }
  }
  EXPECT_EQ(data.header.lane_list[3], u.stardock);
  EXPECT_TRUE(data.records[u.stardock - 1].sw & qv::LaneSw);
  CheckWarpsAreReal(data, end.universe);
}

// The line drops in the middle of the warp listing: Quorvane leaves by itself
// and the data file keeps the warps that came.
TEST_F(CimE2eTest, LineDroppingInTheDownloadKeepsWhatCame) {
  Prepare(1, 1000, {}, {});
  // A BBS that answers "C" with the computer prompt and the interrogation
  // prompt, "I" with half a listing, and hangs up.
  const std::string bbs =
      "stty raw -echo\n"
      "printf '\\r\\nCommand [TL=00:00:00]:[1] (?=Help)? : '\n"
      "until [ \"$(head -c 1)\" = C ]; do :; done\n"
      "printf '\\r\\nComputer command [TL=00:00:00]:[1] (?=Help)? \\r\\n: '\n"
      "until [ \"$(head -c 1)\" = I ]; do :; done\n"
      "printf '\\r\\n    1     2     3\\r\\n    2     1     3\\r\\n    3     1'\n"
      "sleep 1\n";
  std::ofstream(dir / "bbs.sh") << bbs << "\n";
  TmuxScreen screen(dir.string(),
                    std::string(QV_BINARY_DIR) + "/quorvane 1 N --line 'exec:sh bbs.sh'");
  ASSERT_TRUE(screen.started());
  ASSERT_TRUE(screen.WaitFor("(?=Help)? :", kLong)) << screen.Text();
  screen.Type("/k");
  ASSERT_TRUE(screen.WaitFor("Do you want to continue with this command?", kLong)) << screen.Text();
  screen.Type("y");
  EXPECT_TRUE(screen.WaitForEnd(kLong)) << screen.Text();
  const qv::DataFileImage data = SavedData();
  EXPECT_EQ(Warps(data.records[0]), (std::vector<int16_t>{2, 3}));
  EXPECT_EQ(Warps(data.records[1]), (std::vector<int16_t>{1, 3}));
  EXPECT_TRUE(Warps(data.records[2]).empty());
}

}  // namespace
}  // namespace qvtest
