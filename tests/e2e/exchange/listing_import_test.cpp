// The bundled game's own interrogation listings, as its computer prints
// them, imported into a new data file by qvnsetup: the data file then holds
// the game's warps and ports, exactly as exploring every sector would teach
// them; and the listings qvnsetup exports from it read as the game's.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/config.h"
#include "database/datafile.h"
#include "database/listing_file.h"
#include "database/sectors.h"
#include "database/zerodata.h"
#include "sim/clock.h"
#include "sim/game.h"
#include "sim/state_file.h"
#include "sim/universe.h"
#include "support/fixture.h"
#include "support/scratch_dir.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;

// Runs a program in dir with input on its standard input (then closed); its
// standard output, read until it closes or 60 s pass in silence.
std::string RunWithInput(const fs::path& dir, const std::vector<std::string>& args,
                         const std::string& input, int* status) {
  int in[2], out[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(in[1]);
  std::string seen;
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 60000) <= 0) break;
    char buf[65536];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  waitpid(pid, status, 0);
  return seen;
}

std::vector<int16_t> Listed(const int16_t* warps) {
  std::vector<int16_t> w;
  for (int i = 0; i < qv::MaxWarps && warps[i] > 0; ++i) w.push_back(warps[i]);
  return w;
}

class ListingImportTest : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code ignored;
    if (!std::getenv("QV_KEEP")) fs::remove_all(dir_, ignored);
    ResetAllState();
  }
  fs::path dir_;
};

TEST_F(ListingImportTest, TheGamesListingsGiveTheGamesWarpsAndPorts) {
  constexpr uint64_t kSeed = 11;
  constexpr int kSize = 2000;
  dir_ = MakeScratchDir("qv-listing");
  ASSERT_FALSE(dir_.empty());
  // A game in which every sector is explored, so its computer lists them all.
  qv::sim::GameSetup setup;
  setup.seed = kSeed;
  setup.sectors = kSize;
  qv::sim::FixedGameClock clock(1785192548);
  qv::sim::GameState game = qv::sim::NewGame(setup, clock.Now());
  for (int s = 1; s <= kSize; ++s) game.explored[s] = 1;
  std::string error;
  ASSERT_TRUE(qv::sim::SaveStateFile((dir_ / "game.state").string(), game, &error)) << error;

  int status = 0;
  const std::string twgame = std::string(QV_BINARY_DIR) + "/sim/twgame";
  const std::string shown = RunWithInput(dir_, {twgame, "--no-ansi", "--state", "game.state"},
                                         "C\xE2\x9A\xB5\x87\xF1\xACIRQQ", &status);
  const size_t from = shown.find("\r\n: "), to = shown.find(": ENDINTERROG");
  ASSERT_NE(from, std::string::npos) << shown;
  ASSERT_NE(to, std::string::npos) << shown;
  const std::string listing = shown.substr(from + 2, to - from - 2);
  std::ofstream(dir_ / "game.txt", std::ios::binary) << listing;

  // A new data file of the game's size, then the listing merged into it.
  fs::path here = fs::current_path();
  fs::current_path(dir_);
  ResetAllState();
  qv::DatabaseError derror;
  ASSERT_TRUE(qv::MakeEmptyDatabase(kSize, &derror)) << derror.message;
  std::strcpy(qv::PathName, "./GAME.QVN");
  qv::SaveCfgOtherOn = 3;
  ASSERT_TRUE(qv::SaveDataFile(&derror)) << derror.message;
  fs::current_path(here);
  ResetAllState();
  const std::string qvnsetup = std::string(QV_BINARY_DIR) + "/qvnsetup";
  const std::string said =
      RunWithInput(dir_, {qvnsetup, "--import-listing", "game.txt", "GAME.QVN"}, "", &status);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
  EXPECT_EQ(said, std::to_string(kSize) + " sector(s) merged into GAME.QVN.\n");

  // The warps and ports are the game's own, from its state file.
  auto state = qv::sim::LoadStateFile((dir_ / "game.state").string(), &error);
  ASSERT_TRUE(state.has_value()) << error;
  const qv::sim::Universe& u = state->universe;
  const std::string bytes = ReadWholeFile(dir_ / "GAME.QVN");
  qv::DataFileImage image;
  std::string problem;
  ASSERT_EQ(qv::ParseDataFile({bytes.begin(), bytes.end()}, &image, &problem),
            qv::DataFileError::kNone)
      << problem;
  int ports = 0;
  for (int s = 1; s <= kSize; ++s) {
    const qv::DataRecord& r = image.records[s - 1];
    EXPECT_EQ(Listed(r.warps), u.at(s).warps) << "sector " << s;
    const qv::sim::Port& port = u.at(s).port;
    if (!port.trades_goods()) {
      EXPECT_STREQ(r.port_type, "emt") << "sector " << s;
      continue;
    }
    ++ports;
    EXPECT_STREQ(r.port_type, qv::sim::ClassLetters(port.port_class)) << "sector " << s;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(r.quantities[k], port.quantity[k]) << "sector " << s;
  }
  EXPECT_GT(ports, kSize / 10);

  // Exported again, the warp listing is the game's, line for line.
  RunWithInput(dir_, {qvnsetup, "--export-listing", "GAME.QVN", "out.txt"}, "", &status);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string exported = ReadWholeFile(dir_ / "out.txt");
  // The game's: the prompt's line, the warp lines, a blank line, the prompt.
  const size_t first = listing.find("\r\n") + 2, end = listing.find("\r\n\r\n");
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(exported.substr(0, exported.find("\r\n\r\n")), listing.substr(first, end - first));
}

}  // namespace
}  // namespace qvtest
