// /U in a real terminal (tmux) against the bundled game: the program ends and
// the universe mapper beside it shows the map on the same terminal; a mapper
// that is absent, not executable or crashes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "database/datafile.h"
#include "e2e/terminal/game_terminal_test.h"
#include "e2e/terminal/terminal_sessions.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;

const std::string kQuestion = "feature using 1 as the root sector?  (y/n, Enter=Yes)";

class MapperTerminalTest : public GameTerminalTest {
 protected:
  void SetUp() override {
    GameTerminalTest::SetUp();
    if (!HasFatalFailure()) Configure("--set AdvancedOn=1");
  }
  // The program (no window display) on a new data file, at the game's prompt.
  void StartAtThePrompt(const std::string& program) {
    StartNew("env -u DISPLAY -u WAYLAND_DISPLAY " + ShellQuote(program) + " 1");
    AtThePrompt();
  }
  // quorvane copied to dir/bin, with a mapper beside it as arrange makes it.
  std::string CopiedProgram() {
    fs::create_directory(dir / "bin");
    fs::copy_file(kBin + "/quorvane", dir / "bin/quorvane");
    return (dir / "bin/quorvane").string();
  }
  qv::DataHeader SavedHeader() {
    const std::string bytes = FileBytes((dir / "GAME1.QVN").string());
    qv::DataFileImage image;
    std::string problem;
    EXPECT_EQ(qv::DataFileError::kNone,
              qv::ParseDataFile(std::vector<uint8_t>(bytes.begin(), bytes.end()), &image, &problem))
        << problem;
    return image.header;
  }
};

// /U, Enter: the data file saved, the program gone, the map of MapRoot on
// the same terminal until Enter; the file the mapper read is unchanged.
TEST_F(MapperTerminalTest, SlashUEndsTheProgramAndTheMapperShowsTheMap) {
  StartAtThePrompt(kBin + "/quorvane");
  tmux->Type(name, "/U");
  ASSERT_TRUE(tmux->WaitFor(name, "Are you sure you want to initiate the Universe Mapping", kWait))
      << Screen();
  ASSERT_TRUE(tmux->WaitFor(name, kQuestion, kWait)) << Screen();
  tmux->Keys(name, "x");  // not an answer
  tmux->Keys(name, "Enter");
  // Sector 1's warps, as the game showed them, on the mapper's map.
  ASSERT_TRUE(tmux->WaitFor(name, "Warps of 1: 2> 3> 4> 5> 6> 7>", kWait)) << Screen();
  EXPECT_NE(Screen().find("+Sector-"), std::string::npos) << Screen();
  EXPECT_EQ(Screen().find(kPrompt), std::string::npos) << "the map in place of the game's screen";
  const std::string saved = FileBytes((dir / "GAME1.QVN").string());
  EXPECT_EQ(SavedHeader().sessions, 1) << "saved as at program end";
  tmux->Keys(name, "Enter");
  ASSERT_TRUE(tmux->WaitFor(name, "qvnmaper: the universe map of sector 1 is closed.", kWait))
      << Screen();
  EXPECT_EQ(tmux->WaitExit(name, kWait), 0) << Screen();
  EXPECT_EQ(FileBytes((dir / "GAME1.QVN").string()), saved);
}

// "n" keeps the program at the game's prompt.
TEST_F(MapperTerminalTest, NoKeepsTheProgramRunning) {
  StartAtThePrompt(kBin + "/quorvane");
  tmux->Type(name, "/U");
  ASSERT_TRUE(tmux->WaitFor(name, kQuestion, kWait)) << Screen();
  tmux->Keys(name, "N");
  tmux->Keys(name, "D");
  ASSERT_TRUE(tmux->WaitFor(name, "<Re-Display>", kWait)) << Screen();
  tmux->Type(name, "/q");
  EXPECT_EQ(tmux->WaitExit(name, kWait), 0) << Screen();
}

// A mapper that cannot start is said, and the program carries on: the game
// answers and the program still saves and quits. A mapper that crashes after
// it started leaves the data file as the program saved it.
TEST_F(MapperTerminalTest, AMapperThatCannotStartIsSaidAndTheProgramCarriesOn) {
  struct Case {
    const char* name;
    const char* mapper;  // the file beside the program; nullptr: none
    mode_t mode;
    const char* said;
  } cases[] = {
      {"absent", nullptr, 0, "Execl error: No such file or directory"},
      {"not executable", "#!/bin/sh\nexit 0\n", 0644, "Execl error: Permission denied"},
      {"a directory", "", 0755, "Execl error: Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "bin");
    fs::remove(dir / "GAME1.QVN");
    const std::string program = CopiedProgram();
    const fs::path mapper = dir / "bin/qvnmaper";
    if (c.mapper && *c.mapper == '\0') fs::create_directory(mapper);
    if (c.mapper && *c.mapper != '\0') std::ofstream(mapper) << c.mapper;
    if (c.mapper) {
      ASSERT_EQ(0, chmod(mapper.c_str(), c.mode));
    }
    name = std::string("qv") + std::to_string(&c - cases);
    StartAtThePrompt(program);
    tmux->Type(name, "/U");
    ASSERT_TRUE(tmux->WaitFor(name, kQuestion, kWait)) << Screen();
    tmux->Keys(name, "y");
    ASSERT_TRUE(tmux->WaitFor(name, c.said, kWait)) << Screen();
    ASSERT_TRUE(tmux->WaitFor(name, mapper.string() + "  quorvane", kWait)) << Screen();
    tmux->Keys(name, "D");
    ASSERT_TRUE(tmux->WaitFor(name, "<Re-Display>", kWait)) << "the line is up\n" << Screen();
    tmux->Type(name, "/q");
    EXPECT_EQ(tmux->WaitExit(name, kWait), 0) << Screen();
    EXPECT_EQ(SavedHeader().sessions, 1) << "one run ended, by /q";
  }
}

TEST_F(MapperTerminalTest, AMapperThatCrashesLeavesTheSavedDataFile) {
  const std::string program = CopiedProgram();
  const fs::path mapper = dir / "bin/qvnmaper";
  std::ofstream(mapper) << "#!/bin/sh\necho \"mapper $*\"\nkill -SEGV $$\n";
  ASSERT_EQ(0, chmod(mapper.c_str(), 0755));
  StartAtThePrompt(program);
  tmux->Type(name, "/U");
  ASSERT_TRUE(tmux->WaitFor(name, kQuestion, kWait)) << Screen();
  tmux->Keys(name, "Enter");
  ASSERT_TRUE(tmux->WaitFor(name, "mapper quorvane 1 1 1", kWait)) << Screen();
  EXPECT_EQ(tmux->WaitExit(name, kWait), 128 + SIGSEGV) << Screen();
  EXPECT_EQ(SavedHeader().sessions, 1);
}

}  // namespace
}  // namespace qvtest
