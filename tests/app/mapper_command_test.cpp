// /U: the mapper beside the program, its arguments, and what happens before
// the program gives way to it.
#include "app/mapper_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/program_end.h"
#include "database/config.h"
#include "database/datafile.h"
#include "database/files_fixture.h"
#include "database/sectors.h"
#include "serial/async.h"
#include "session/game_state.h"

namespace qvtest {
namespace {

using namespace qv;
namespace fs = std::filesystem;

TEST(MapperPathTest, TheMapperSitsBesideTheProgramAndGetsItsNameNumberAndRoot) {
  struct Case {
    const char* program;
    const char* mapper;
    const char* name;
  } cases[] = {
      {"/games/QUORVANE.EXE", "/games/qvnmaper", "QUORVANE"},
      {"./build/quorvane", "./build/qvnmaper", "quorvane"},
      {"/a.b/quorvane", "/a.b/qvnmaper", "quorvane"},
      {"/x/.hidden", "/x/qvnmaper", ".hidden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(MapperProgramPath(c.program), c.mapper);
    EXPECT_EQ(MapperArgs(MapperProgramPath(c.program), c.program, 3, 500),
              (std::vector<std::string>{c.mapper, c.name, "3", "500", "1"}));
  }
  // Started through PATH: the directory of the running executable.
  const std::string own = fs::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(MapperProgramPath("quorvane"), own.substr(0, own.rfind('/') + 1) + "qvnmaper");
}

class MapperCommandTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    MakeDatabase();
    std::strcpy(PathName, "./GAME1.QVN");
    std::strcpy(FileNames[0], "GAME1.QVN");
    FileNum = 1;
  }
  std::string program() { return (dir_ / "quorvane").string(); }
  std::string mapper() { return (dir_ / "qvnmaper").string(); }
};

TEST_F(MapperCommandTest, AMapperThatCannotStartIsToldByItsError) {
  struct Case {
    const char* name;
    const char* content;  // nullptr: nothing; "": a directory
    fs::perms perms;
    int error;
  } cases[] = {
      {"absent", nullptr, fs::perms::none, ENOENT},
      {"not executable", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write, EACCES},
      {"a directory", "", fs::perms::owner_all, EISDIR},
      {"a fifo", "fifo", fs::perms::owner_all, EACCES},
      {"executable", "#!/bin/sh\n", fs::perms::owner_all, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(mapper());
    if (c.content && std::strcmp(c.content, "fifo") == 0) {
      ASSERT_EQ(0, mkfifo(mapper().c_str(), 0700));
    } else if (c.content && *c.content == '\0') {
      fs::create_directory(mapper());
    } else if (c.content) {
      std::ofstream(mapper()) << c.content;
    }
    if (c.content) fs::permissions(mapper(), c.perms);
    EXPECT_EQ(MapperStartError(mapper()), c.error);
    if (c.error == 0) continue;
    // The command says it and carries on, nothing shut down or saved.
    console.ClearOutput();
    console.PushKeys("y");
    EXPECT_EQ(-1, EndStatus([&] { MapUniverse(7, program().c_str()); }));
    const std::string said =
        std::string("Execl error: ") + std::strerror(c.error) + "\n" + mapper() + "  quorvane\n\n";
    EXPECT_NE(console.output().find(said), std::string::npos) << console.output();
    EXPECT_TRUE(Async[0].Open_Flag) << "the line is kept";
    EXPECT_FALSE(Sectors.empty()) << "the database is kept";
    EXPECT_FALSE(fs::exists(dir_ / "GAME1.QVN")) << "nothing saved";
  }
}

// The question; Enter and y are yes, n returns, other keys are not answers;
// from the computer prompt the game is first taken out of it.
TEST_F(MapperCommandTest, TheQuestionAndTheComputerPrompt) {
  struct Case {
    const char* keys;
    int16_t computer;
    int16_t sector;
    bool yes;
    const char* shown_root;
  } cases[] = {
      {"n", 0, 500, false, "using 500 as"},
      {"xN", 0, 500, false, "using 500 as"},
      {"\r", 0, 0, true, "using 1 as"},  // a MapRoot never set
      {"zY", 1, 12, true, "using 12 as"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    console.ClearOutput();
    line->ClearSent();
    ComputerOn = c.computer;
    if (c.computer) line->When("Q", "\r\nCommand [TL=00:00:00]:[1] (?=Help)? : ");
    console.PushKeys(c.keys);
    // No mapper beside the program: a yes ends at the start error.
    EXPECT_EQ(-1, EndStatus([&] { MapUniverse(c.sector, program().c_str()); }));
    const std::string& out = console.output();
    EXPECT_NE(out.find("Are you sure you want to initiate the Universe Mapping \nfeature " +
                       std::string(c.shown_root) + " the root sector?  (y/n, Enter=Yes)"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Execl error") != std::string::npos, c.yes) << out;
    EXPECT_EQ(line->sent(), c.computer ? "Q" : "");
    EXPECT_EQ(ComputerOn, 0);
  }
}

}  // namespace
}  // namespace qvtest
