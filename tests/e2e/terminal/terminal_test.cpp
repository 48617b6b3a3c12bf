// Quorvane in a real terminal (tmux) against the bundled game on an exec:
// line, where players met these: extended keys that reached the game as
// commands, "Returning to your BBS..." ending the session, two Quorvanes on
// one data file, and the announcement posted without asking.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "database/datafile.h"
#include "e2e/terminal/game_terminal_test.h"
#include "terminal_sessions.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(QV_SOURCE_DIR) + "/tests/e2e/terminal/data/";
const std::string kQuorvane = ShellQuote(std::string(QV_BINARY_DIR) + "/quorvane") + " 1";

qv::DataHeader SavedHeader(const fs::path& file) {
  const std::string bytes = FileBytes(file.string());
  qv::DataFileImage image;
  std::string problem;
  EXPECT_EQ(qv::DataFileError::kNone,
            qv::ParseDataFile(std::vector<uint8_t>(bytes.begin(), bytes.end()), &image, &problem))
      << problem;
  return image.header;
}

class TerminalTest : public GameTerminalTest {
 protected:
  // The configuration: data file GAME1.QVN on this line (a command for an
  // exec: line, or a whole address), no menu at start.
  void Configure(const std::string& line) {
    ConfigureAddress(line.find("://") == std::string::npos ? "exec:" + line : line);
  }
  // Starts Quorvane as `name` on a new data file: the size of the universe,
  // no to the announcement, then the opening dialogue up to the prompt after
  // the ship information.
  void StartOnANewDataFile(const std::string& name) {
    tmux->Start(name, kQuorvane);
    ASSERT_TRUE(tmux->WaitFor(name, "How many sectors", kWait)) << tmux->Screen(name);
    tmux->Keys(name, "Enter");
    ASSERT_TRUE(tmux->WaitFor(name, "Post it? (y/N)", kWait)) << tmux->Screen(name);
    tmux->Keys(name, "n");
    ASSERT_TRUE(tmux->WaitFor(name, "Credits", kWait)) << tmux->Screen(name);
    ASSERT_TRUE(tmux->WaitFor(name, kPrompt, kWait)) << tmux->Screen(name);
  }
};

// Left, Right, F3, F5, Insert and Delete reached the game as K, M, =, ?, R and
// S: Delete at the prompt ran a long-range scan, F5 showed the help.
TEST_F(TerminalTest, ExtendedKeysReachTheGameAsATerminalSendsThem) {
  Configure("sh " + kData + "logged_game.sh keys.log " + kGame);
  StartOnANewDataFile("qv");
  const std::string log = (dir / "keys.log").string();
  ASSERT_TRUE(PollUntil(kWait, [&] { return FileBytes(log).find("GVI") != std::string::npos; }))
      << FileBytes(log);
  // The game's answer to D, the redisplay, shows that it has read the keys.
  tmux->Keys("qv", "Left Right F3 F5 IC DC D");
  ASSERT_TRUE(tmux->WaitFor("qv", "<Re-Display>", kWait)) << tmux->Screen("qv");
  const std::string received = FileBytes(log);
  const std::string keys = received.substr(received.find("GVI") + 3);
  EXPECT_EQ(
      "\x1b[D\x1b[C\x1bOR\x1b[15~\x1b[L\x7f"
      "D",
      keys);
  const std::string screen = tmux->Screen("qv");
  EXPECT_EQ(25, std::count(screen.begin(), screen.end(), '\n')) << "all 25 rows are Quorvane's";
  for (const char* answer : {"long range scanner", "Density Scan", "<Main Menu>"})
    EXPECT_EQ(std::string::npos, screen.find(answer)) << answer << "\n" << screen;
  tmux->Keys("qv", "/q");
  EXPECT_EQ(0, tmux->WaitExit("qv", kWait)) << tmux->Screen("qv");
}

// "Returning to your BBS..." ended Quorvane at once, cutting the sentence and
// hanging up on the BBS. Now the data file is saved and the session goes on
// as a terminal until /q.
TEST_F(TerminalTest, LeavingTheGameKeepsTheSessionAsATerminal) {
  Configure("sh " + kData + "game_then_menu.sh " + kGame);
  StartOnANewDataFile("qv");
  tmux->Keys("qv", "2 Enter");
  ASSERT_TRUE(tmux->WaitFor("qv", "[2] " + kPrompt, kWait)) << tmux->Screen("qv");
  tmux->Keys("qv", "Q");
  ASSERT_TRUE(tmux->WaitFor("qv", "Confirmed?", kWait)) << tmux->Screen("qv");
  tmux->Keys("qv", "Y");
  ASSERT_TRUE(tmux->WaitFor("qv", "Back at the BBS. Main menu:", kWait)) << tmux->Screen("qv");
  const std::string screen = tmux->Screen("qv");
  for (const char* text : {"Returning to your BBS...", "Database being saved to disk file.",
                           "Quorvane stays on the line as a terminal; /q leaves it."})
    EXPECT_NE(std::string::npos, screen.find(text)) << text << "\n" << screen;
  EXPECT_EQ(2, SavedHeader(dir / "GAME1.QVN").current_sector) << "saved when the game ended";

  tmux->Type("qv", "hello");
  EXPECT_TRUE(tmux->WaitFor("qv", "Main menu: hello", kWait)) << tmux->Screen("qv");
  EXPECT_EQ(-1, tmux->WaitExit("qv", 0)) << "still running";
  tmux->Keys("qv", "/q");
  EXPECT_EQ(0, tmux->WaitExit("qv", kWait)) << tmux->Screen("qv");
  EXPECT_EQ(1, SavedHeader(dir / "GAME1.QVN").sessions);
}

// The game's server killed in the middle of a screen: Quorvane saves, offers
// to connect again, and once the game is back the opening dialogue runs on
// the new connection (the ship information comes again).
TEST_F(TerminalTest, ReconnectsToAGameKilledAndRestarted) {
  const std::string port = std::to_string(FreePort());
  const std::string game =
      kBin + "/sim/twgame --seed 1 --state game.state --listen 127.0.0.1:" + port + " 2>/dev/null";
  tmux->Start("game", game);
  ASSERT_TRUE(PollUntil(kWait, [&] { return FileBytes((dir / "game.pid").string()) != ""; }));
  Configure("telnet://127.0.0.1:" + port);
  StartOnANewDataFile("qv");
  tmux->Keys("qv", "2 Enter");
  ASSERT_TRUE(tmux->WaitFor("qv", "[2] " + kPrompt, kWait)) << tmux->Screen("qv");

  tmux->Keys("qv", "C");  // the computer's prompt on the screen when the game dies
  ASSERT_TRUE(tmux->WaitFor("qv", "Computer command", kWait)) << tmux->Screen("qv");
  kill(tmux->Pid("game"), SIGKILL);
  ASSERT_TRUE(tmux->WaitFor("qv", "Press R to connect again, any other key to leave:", kWait))
      << tmux->Screen("qv");
  EXPECT_EQ(2, SavedHeader(dir / "GAME1.QVN").current_sector) << "saved before asking";

  tmux->Start("game2", game);
  ASSERT_TRUE(PollUntil(kWait, [&] { return FileBytes((dir / "game2.pid").string()) != ""; }));
  tmux->Keys("qv", "r");
  // The new game (its state died with it) starts in sector 1; the ship
  // information before its prompt is the opening dialogue's.
  ASSERT_TRUE(PollUntil(kWait, [&] {
    const std::string screen = tmux->Screen("qv");
    const size_t info = screen.rfind("Credits");
    return screen.find("Press R to connect") == std::string::npos && info != std::string::npos &&
           screen.find("[1] " + kPrompt, info) != std::string::npos;
  })) << tmux->Screen("qv");
  tmux->Keys("qv", "/q");
  EXPECT_EQ(0, tmux->WaitExit("qv", kWait)) << tmux->Screen("qv");
  // The game writes its state as it ends: before the directory goes.
  kill(tmux->Pid("game2"), SIGTERM);
  EXPECT_NE(-1, tmux->WaitExit("game2", kWait));
}

// Two Quorvanes on one data file overwrote each other's discoveries. The
// second is told who holds it, and leaves or opens it read-only.
TEST_F(TerminalTest, ASecondQuorvaneOnTheDataFileLeavesOrOpensItReadOnly) {
  Configure(kGame);
  StartOnANewDataFile("first");
  const std::string in_use = "Data file ./GAME1.QVN is in use by another Quorvane (process " +
                             std::to_string(tmux->Pid("first")) + ").";

  tmux->Start("leaves", kQuorvane);
  ASSERT_TRUE(tmux->WaitFor("leaves", in_use, kWait)) << tmux->Screen("leaves");
  tmux->Keys("leaves", "l");
  EXPECT_EQ(1, tmux->WaitExit("leaves", kWait)) << tmux->Screen("leaves");

  const std::string before = FileBytes((dir / "GAME1.QVN").string());
  tmux->Start("reads", kQuorvane);
  ASSERT_TRUE(tmux->WaitFor("reads", in_use, kWait)) << tmux->Screen("reads");
  tmux->Keys("reads", "r");
  ASSERT_TRUE(tmux->WaitFor("reads", "Credits", kWait)) << tmux->Screen("reads");
  EXPECT_EQ(std::string::npos, tmux->Screen("reads").find("Post it?")) << "nothing to keep it in";
  tmux->Keys("reads", "2 Enter");
  ASSERT_TRUE(tmux->WaitFor("reads", "[2] " + kPrompt, kWait)) << tmux->Screen("reads");
  tmux->Keys("reads", "/q");
  EXPECT_EQ(0, tmux->WaitExit("reads", kWait)) << tmux->Screen("reads");
  EXPECT_NE(std::string::npos,
            tmux->Screen("reads").find("Data file ./GAME1.QVN was opened read-only: nothing "
                                       "is saved."))
      << tmux->Screen("reads");
  EXPECT_EQ(before, FileBytes((dir / "GAME1.QVN").string()));

  // The first still holds its file and saves it.
  tmux->Keys("first", "3 Enter");
  ASSERT_TRUE(tmux->WaitFor("first", "[3] " + kPrompt, kWait)) << tmux->Screen("first");
  tmux->Keys("first", "/q");
  EXPECT_EQ(0, tmux->WaitExit("first", kWait)) << tmux->Screen("first");
  EXPECT_EQ(3, SavedHeader(dir / "GAME1.QVN").current_sector);
  EXPECT_FALSE(fs::exists(dir / ".GAME1.QVN.lock"));
}

// The opening dialogue posted an announcement in the player's name without
// asking. Asked once, a no is kept: the next run neither asks nor posts.
TEST_F(TerminalTest, TheAnnouncementIsAskedForOnceAndANoIsKept) {
  Configure("sh " + kData + "logged_game.sh keys.log " + kGame);
  StartOnANewDataFile("qv");
  tmux->Keys("qv", "/q");
  ASSERT_EQ(0, tmux->WaitExit("qv", kWait)) << tmux->Screen("qv");
  EXPECT_EQ(2, SavedHeader(dir / "GAME1.QVN").acmd_sent) << "the no, then one opening dialogue";

  tmux->Start("again", kQuorvane);
  ASSERT_TRUE(tmux->WaitFor("again", "Credits", kWait)) << tmux->Screen("again");
  EXPECT_EQ(std::string::npos, tmux->Screen("again").find("Post it?"));
  tmux->Keys("again", "/q");
  ASSERT_EQ(0, tmux->WaitExit("again", kWait)) << tmux->Screen("again");
  const std::string received = FileBytes((dir / "keys.log").string());
  EXPECT_EQ(std::string::npos, received.find("CA")) << received;
  EXPECT_NE(std::string::npos, received.find("GVI")) << "the opening dialogue ran";
}

}  // namespace
}  // namespace qvtest
