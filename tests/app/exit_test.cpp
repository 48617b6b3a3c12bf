/*
 * Runs the program's ways of ending, ExitCode and the main loop's answer to "Returning to",
 * against a scripted line and a recorded console. Each test sets the shared session globals,
 * passes the ending call to EndStatus as a lambda, and then reads the saved files and the console.
 * EndStatus gives the exit status, or -1 when the call came back and the program goes on.
 */
#include <cstring>

#include "app/main_loop.h"
#include "app/program_end.h"
#include "app/program_exit.h"
#include "app/startup.h"
#include "database/config.h"
#include "database/datafile.h"
#include "database/files_fixture.h"
#include "database/sectors.h"
#include "serial/async.h"
#include "session/game_state.h"
#include "session/primitives.h"
#include "session/scrollback.h"

namespace qvtest {
namespace {

using namespace qv;

class ExitTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    MakeDatabase();
    std::strcpy(PathName, "./GAME1.QVN");
    std::strcpy(FileNames[0], "GAME1.QVN");
    ASSERT_TRUE(AllocateScrollBuffer());
  }
};

TEST_F(ExitTest, QuitSavesBothFilesAndLeavesTheLineUp) {
  // The save counts the run that is ending, so 4 is written as 5, the last number of the header
  // checked below; 42 is the current sector.
  Sessions = 4;
  CurrSector = 42;
  std::strcpy(CapPath, "./CAPTURE.TXT");
  ASSERT_TRUE(OpenCaptureFile(false));
  EXPECT_EQ(0, EndStatus([] { ExitCode(); }));
  EXPECT_EQ(nullptr, CaptureFile);
  EXPECT_FALSE(Async[0].Open_Flag) << "the port is released";
  EXPECT_TRUE(Sectors.empty());
  EXPECT_EQ("QVN 31 42 0 0 5 ", ReadFile("GAME1.QVN").substr(0, 16));
  EXPECT_EQ("15 ", ReadFile(kConfigFileName).substr(0, 3));
}

TEST_F(ExitTest, FailedSaveIsSaidAndEndsWithStatusOne) {
  // The directory "no" is not made here, so the data file cannot be written. The configuration has
  // its own path and must not be skipped because of that.
  std::strcpy(PathName, "./no/G.QVN");
  EXPECT_EQ(1, EndStatus([] { ExitCode(); }));
  EXPECT_NE(std::string::npos, console.output().find("Unable to save ./no/G.QVN"));
  EXPECT_NE(std::string::npos, console.output().find("Press any key to exit."));
  EXPECT_EQ("15 ", ReadFile(kConfigFileName).substr(0, 3)) << "the configuration is still saved";
}

// "Returning to": the game has handed the player back to the BBS.
TEST_F(ExitTest, ReturningToLeavesAtOnceOnASerialLine) {
  LineStaysUpOn = 1;  // the modem keeps the call
  CurrSector = 42;
  // With the line kept open, the end can only come from the sentence, not from a lost connection.
  line->KeepOpen(true);
  line->Give("Returning to your BBS...\r\n");
  EXPECT_EQ(0, EndStatus([] { RunUntilIdle(); }));
  EXPECT_FALSE(Async[0].Open_Flag);
  EXPECT_EQ("QVN 31 42 0 0 1 ", ReadFile("GAME1.QVN").substr(0, 16));
}

// On any other line leaving would hang up on the BBS: the game's sentence is
// shown whole, the data saved, and the session goes on as a terminal.
TEST_F(ExitTest, ReturningToOnANetworkLineSavesAndStaysATerminal) {
  CurrSector = 42;
  line->KeepOpen(true);
  line->Give("Returning to your BBS...\r\nMain menu: ");
  EXPECT_EQ(-1, EndStatus([] { RunUntilIdle(); }));
  const std::string& out = console.output();
  const size_t sentence = out.find("Returning to your BBS...\r\n");
  const size_t saving = out.find("Database being saved to disk file.");
  const size_t said = out.find("/q leaves it.");
  const size_t menu = out.find("Main menu: ");
  ASSERT_NE(std::string::npos, sentence) << out;
  // A text that is not found gives npos, the largest size_t, so a missing saving or said fails
  // where it stands on the left.
  EXPECT_LT(sentence, saving);
  EXPECT_LT(saving, said);
  EXPECT_LT(said, menu) << out;
  // The last number is still 0: this save happens in the middle of the run, which is counted only
  // when /q ends it.
  EXPECT_EQ("QVN 31 42 0 0 0 ", ReadFile("GAME1.QVN").substr(0, 16));
  EXPECT_EQ("15 ", ReadFile(kConfigFileName).substr(0, 3));

  console.PushKeys("1");  // a key of the BBS's menu
  EXPECT_EQ(-1, EndStatus([] { RunUntilIdle(); }));
  EXPECT_EQ("1", line->sent());
  console.PushKeys("/q");
  EXPECT_EQ(0, EndStatus([] { RunUntilIdle(); }));
  EXPECT_EQ("QVN 31 42 0 0 1 ", ReadFile("GAME1.QVN").substr(0, 16)) << "the run is counted";
}

}  // namespace
}  // namespace qvtest
