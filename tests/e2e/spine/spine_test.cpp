// The real program against a scripted game on an exec: line, with standard
// input not a terminal: what the player sees, and the data file it leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "database/config.h"
#include "database/datafile.h"
#include "database/sectors.h"
#include "support/fixture.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int status = -1;
  std::string output;
};

// Runs the program in dir with the given arguments and standard input text.
ProgramRun RunProgram(const fs::path& dir, const std::string& args, const std::string& input) {
  std::ofstream(dir / "input.txt") << input;
  std::string cmd = "cd '" + dir.string() + "' && timeout 30 '" + QV_BINARY_DIR + "/quorvane' " +
                    args + " <input.txt >output.txt 2>&1";
  ProgramRun run;
  int rc = std::system(cmd.c_str());
  run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  std::ifstream out(dir / "output.txt", std::ios::binary);
  std::stringstream ss;
  ss << out.rdbuf();
  run.output = ss.str();
  return run;
}

class SpineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qv-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    if (!std::getenv("QV_KEEP")) fs::remove_all(dir);
  }

  // A configuration with one data file and no start-up menu.
  void WriteConfig() {
    qv::ConfigValues v;
    v.InstructionsOn = 0;
    v.AnsiOn = 1;
    v.FileNames[0] = "GAME1.QVN";
    std::ofstream(dir / "QUORVANE.CFG", std::ios::binary) << qv::FormatConfig(v);
  }
  // An empty 1000-sector data file, or (save false) the file read back.
  bool DataFile(bool save) {
    fs::path here = fs::current_path();
    fs::current_path(dir);
    ResetAllState();
    std::snprintf(qv::PathName, sizeof qv::PathName, "./GAME1.QVN");
    bool ok;
    qv::DatabaseError error;
    if (save) {
      qv::NumSectors = 1000;
      ok = qv::AllocateArrays();
      qv::InitDatabaseRecords();
      qv::ACmdSent = 1;  // played before: no announcement question
      ok = ok && qv::SaveDataFile(&error);
    } else {
      ok = qv::LoadDataFile(&error) == qv::ReadResult::kOk;
    }
    fs::current_path(here);
    return ok;
  }

  fs::path dir;
};

TEST_F(SpineTest, HelpAndVersion) {
  ProgramRun help = RunProgram(dir, "--help", "");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("--line ADDRESS"), std::string::npos);
  ProgramRun version = RunProgram(dir, "--version", "");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, std::string("quorvane ") + QV_VERSION + "\n");
  ProgramRun bad = RunProgram(dir, "--line", "");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.output.find("--line needs an address"), std::string::npos);
}

TEST_F(SpineTest, SectorDisplayFromAnExecLine) {
  WriteConfig();
  ASSERT_TRUE(DataFile(true));
  std::string game = std::string(QV_SOURCE_DIR) + "/tests/e2e/spine/data/sector_game.sh";
  // Keys from a file are a script: a slash command before the game's text.
  ProgramRun run = RunProgram(dir, "1 --line 'exec:sh " + game + "'", "/+");
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string& seen = run.output;
  for (const char* text :
       {"Welcome to the test game.", "Sector  : 42 in uncharted space.",
        "Ports   : Nova Depot, Class 5 (SBS)", "Empty holds and this port is selling product.",
        "Warps to Sector(s) :  (7) - 99 - 1001", "Command [TL=00:00:00]:[42] (?=Help)? :",
        "Connection to the BBS closed.", "Trade percentage now set to 1.6 percent."}) {
    EXPECT_NE(seen.find(text), std::string::npos) << text << "\n" << seen;
  }
  // The bottom line drawn after the command gave way to the game's text
  // instead of scrolling off the screen with it.
  EXPECT_EQ(seen.find("Sector: 1 une"), std::string::npos) << seen;
  // The note stands under the port line, before the warps.
  EXPECT_LT(seen.find("Ports   : Nova"), seen.find("Empty holds"));
  EXPECT_LT(seen.find("Empty holds"), seen.find("Warps to"));
  EXPECT_EQ(seen.find("\x1b"), std::string::npos) << "no raw escape reaches the player";

  // The exit saved what the display taught.
  ASSERT_TRUE(DataFile(false));
  std::ifstream cfg(dir / "QUORVANE.CFG", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(cfg)),
                             std::istreambuf_iterator<char>());
  qv::ConfigValues saved;
  std::string problem;
  ASSERT_TRUE(qv::ParseConfig(bytes, &saved, &problem)) << problem;
  EXPECT_EQ(saved.Factor, 16);
  EXPECT_STREQ(qv::Sectors[42].PortType, "SBS");
  EXPECT_TRUE(qv::Sectors[42].Switch & qv::ExploredSw);
  EXPECT_EQ(qv::Sectora[42].WarpTo[0], 7);
  EXPECT_EQ(qv::Sectora[42].WarpTo[1], 99);
  EXPECT_EQ(qv::Sectora[42].WarpTo[2], 0);
  ResetAllState();
}

// SIGTERM (or SIGHUP from a closed terminal) while the game is under way
// leaves through the saving exit: what the session learnt is in the data file.
TEST_F(SpineTest, TerminationSignalSavesTheDataFile) {
  WriteConfig();
  ASSERT_TRUE(DataFile(true));
  fs::path ready = dir / "ready";
  ASSERT_EQ(mkfifo(ready.c_str(), 0600), 0);
  std::string game = std::string(QV_SOURCE_DIR) + "/tests/e2e/spine/data/sector_game_stays.sh";
  std::string cmd = "cd '" + dir.string() + "' && exec '" + QV_BINARY_DIR +
                    "/quorvane' 1 --line 'exec:sh " + game + " " + ready.string() +
                    "' </dev/null >output.txt 2>&1";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Opening the fifo waits for the game to say that the program answered.
  std::ifstream(ready).get();
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream out(dir / "output.txt");
  std::string seen((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
  EXPECT_NE(seen.find("asked to stop"), std::string::npos) << seen;
  ASSERT_TRUE(DataFile(false));
  EXPECT_STREQ(qv::Sectors[42].PortType, "SBS");
  ResetAllState();
}

TEST_F(SpineTest, LineThatCannotBeOpened) {
  WriteConfig();
  ASSERT_TRUE(DataFile(true));
  ProgramRun run = RunProgram(dir, "1 --line tcp://127.0.0.1:1", "");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("127.0.0.1:1"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace qvtest
