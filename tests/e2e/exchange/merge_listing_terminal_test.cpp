// /M with the game computer's listings and /J exporting the database, typed
// in a real terminal against the bundled game: a damaged listing is refused
// with its lines named and nothing merged, a good one merges the game's
// warps; the exports are what qvnsetup makes of the data file saved at the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "database/config.h"
#include "database/datafile.h"
#include "database/sectors.h"
#include "e2e/trade/tmux_screen.h"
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
constexpr uint64_t kSeed = 7;
constexpr int kSize = 1000;

class MergeListingTerminalTest : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code ignored;
    if (!std::getenv("QV_KEEP")) fs::remove_all(dir_, ignored);
    ResetAllState();
  }

  // The game in a state file, and a data file that knows nothing yet.
  void Prepare() {
    dir_ = MakeScratchDir("qv-merge-listing");
    ASSERT_FALSE(dir_.empty());
    qv::sim::GameSetup setup;
    setup.seed = kSeed;
    setup.sectors = kSize;
    qv::sim::FixedGameClock clock(1785192548);
    std::string error;
    ASSERT_TRUE(qv::sim::SaveStateFile((dir_ / "game.state").string(),
                                       qv::sim::NewGame(setup, clock.Now()), &error))
        << error;
    qv::ConfigValues v;
    v.InstructionsOn = 0;
    v.BugleOn = 0;
    v.SaveCfgOtherOn = 3;
    v.FileNames[0] = "LIST.QVN";
    std::ofstream(dir_ / "QUORVANE.CFG", std::ios::binary) << qv::FormatConfig(v);
    const fs::path here = fs::current_path();
    fs::current_path(dir_);
    ResetAllState();
    std::strcpy(qv::PathName, "./LIST.QVN");
    qv::NumSectors = kSize;
    ASSERT_TRUE(qv::AllocateArrays());
    qv::InitDatabaseRecords();
    qv::ACmdSent = 1;
    qv::SaveCfgOtherOn = 3;
    qv::DatabaseError derror;
    ASSERT_TRUE(qv::SaveDataFile(&derror)) << derror.message;
    fs::current_path(here);
    ResetAllState();
  }

  // The warp lines of sectors from..to as the game's computer prints them.
  static std::string WarpLines(const qv::sim::Universe& u, int from, int to) {
    std::string out;
    char buf[16];
    for (int s = from; s <= to; ++s) {
      std::snprintf(buf, sizeof buf, "%4d", s);
      out += buf;
      for (int w : u.at(s).warps) {
        std::snprintf(buf, sizeof buf, " %4d", w);
        out += buf;
      }
      out += "\r\n";
    }
    return out;
  }

  // Quorvane on the game at its first prompt; nullptr when it did not get there.
  std::unique_ptr<TmuxScreen> Start() {
    const std::string game = std::string(QV_BINARY_DIR) + "/sim/twgame --seed " +
                             std::to_string(kSeed) + " --sectors " + std::to_string(kSize) +
                             " --state game.state";
    auto screen = std::make_unique<TmuxScreen>(
        dir_.string(), std::string(QV_BINARY_DIR) + "/quorvane 1 --line 'exec:" + game + "'");
    EXPECT_TRUE(screen->started()) << "tmux is needed (scripts/install-deps.sh installs it)";
    const bool ready = screen->started() && screen->WaitFor("(?=Help)? :", kLong);
    EXPECT_TRUE(ready) << screen->Text();
    if (!ready) return nullptr;
    screen->Settle(1500, kLong);
    return screen;
  }

  void Merge(TmuxScreen& screen, const std::string& file) {
    screen.Type("/M");
    ASSERT_TRUE(screen.WaitFor("Enter the merge filename", kLong)) << screen.Text();
    screen.Type(file);
    screen.Press("Enter");
  }

  fs::path dir_;
};

TEST_F(MergeListingTerminalTest, DamagedListingRefusedThenTheGamesWarpsMerged) {
  Prepare();
  const qv::sim::Universe u = qv::sim::GenerateUniverse(kSeed, kSize);
  std::ofstream(dir_ / "bad.txt", std::ios::binary)
      << WarpLines(u, 20, 22) + "1200    1    2\r\n" + WarpLines(u, 23, 23) + "  24 x\r\n";
  // Sector 1, where the ship starts, is seen before the merge: its listed
  // warp to 999 must not replace the game's.
  std::ofstream(dir_ / "good.txt", std::ios::binary)
      << ":\r\n   1  999\r\n" + WarpLines(u, 20, 59) + ":\r\n";
  std::unique_ptr<TmuxScreen> started = Start();
  ASSERT_TRUE(started);
  TmuxScreen& screen = *started;

  Merge(screen, "bad.txt");
  ASSERT_TRUE(screen.WaitFor("2 line(s) refused; nothing was imported.", kLong)) << screen.Text();
  EXPECT_TRUE(screen.WaitFor("line 4: sector 1200 is outside 1 to 1000", 100)) << screen.Text();
  EXPECT_TRUE(screen.WaitFor("line 6: not a warp line", 100)) << screen.Text();
  screen.Settle(500, kLong);

  Merge(screen, "good.txt");
  ASSERT_TRUE(screen.WaitFor("40 sectors have had warp to and port information added.", kLong))
      << screen.Text();
  screen.Settle(500, kLong);
  screen.Type("/q");
  ASSERT_TRUE(screen.WaitForEnd(kLong)) << screen.Text();

  const std::string bytes = ReadWholeFile(dir_ / "LIST.QVN");
  qv::DataFileImage image;
  std::string problem;
  ASSERT_EQ(qv::ParseDataFile({bytes.begin(), bytes.end()}, &image, &problem),
            qv::DataFileError::kNone)
      << problem;
  for (int s = 20; s <= 59; ++s) {
    const qv::DataRecord& r = image.records[s - 1];
    std::vector<int16_t> warps;
    for (int16_t w : r.warps)
      if (w != 0) warps.push_back(w);
    EXPECT_EQ(warps, u.at(s).warps) << "sector " << s;
    EXPECT_EQ(r.sw & qv::MergedSw, qv::MergedSw) << "sector " << s;
  }
  std::vector<int16_t> first;
  for (int16_t w : image.records[0].warps)
    if (w != 0) first.push_back(w);
  EXPECT_EQ(first, u.at(1).warps);
  EXPECT_EQ(image.records[0].sw & qv::MergedSw, 0);
}

// The JSON document without its count of sessions, which leaving adds one to.
std::string WithoutSessions(std::string json) {
  const size_t at = json.find("\"sessions\": ");
  if (at != std::string::npos) json.erase(at, json.find('\n', at) - at);
  return json;
}

TEST_F(MergeListingTerminalTest, ExportsAreTheDatabaseAsSaved) {
  Prepare();
  std::unique_ptr<TmuxScreen> started = Start();
  ASSERT_TRUE(started);
  TmuxScreen& screen = *started;
  struct Case {
    const char* file;
    const char* says;
  } cases[] = {
      {"db.json", "The database is exported to db.json."},
      {"db.txt", "The database is exported to db.txt."},
      {"LIST.QVN", "Unable to export to LIST.QVN: that is the data file."},
  };
  for (const Case& c : cases) {
    screen.Type("/J");
    ASSERT_TRUE(screen.WaitFor("Export the database to which file?", kLong)) << screen.Text();
    screen.Type(c.file);
    screen.Press("Enter");
    EXPECT_TRUE(screen.WaitFor(c.says, kLong)) << screen.Text();
    screen.Settle(500, kLong);
  }
  screen.Type("/q");
  ASSERT_TRUE(screen.WaitForEnd(kLong)) << screen.Text();
  const std::string setup = "cd '" + dir_.string() + "' && '" + QV_BINARY_DIR + "/qvnsetup'";
  ASSERT_EQ(std::system((setup + " --export-json LIST.QVN saved.json").c_str()), 0);
  ASSERT_EQ(std::system((setup + " --export-listing LIST.QVN saved.txt").c_str()), 0);
  const std::string exported = ReadWholeFile(dir_ / "db.json");
  // Sector 1 was seen at the first prompt: the export holds it.
  EXPECT_NE(exported.find("{\"sector\": 1, \"port\": \"000\""), std::string::npos) << exported;
  EXPECT_EQ(WithoutSessions(exported), WithoutSessions(ReadWholeFile(dir_ / "saved.json")));
  EXPECT_EQ(ReadWholeFile(dir_ / "db.txt"), ReadWholeFile(dir_ / "saved.txt"));
  EXPECT_EQ(ReadWholeFile(dir_ / "LIST.QVN").substr(0, 4), "QVN ");
}

}  // namespace
}  // namespace qvtest
