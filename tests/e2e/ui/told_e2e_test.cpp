// Places where the player used to be told nothing, in real terminals (tmux)
// against the bundled game: /F in FedSpace, the computer's prompt after /K,
// the data-file chooser with no data files, and a client of the session
// port, drawn the screen when it joins and when a screen of Quorvane's own
// closes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "e2e/terminal/game_terminal_test.h"
#include "e2e/terminal/terminal_sessions.h"

namespace qvtest {
namespace {

// Rows holding part after the first row holding after.
int RowsWithAfter(const std::string& screen, const std::string& after, const std::string& part) {
  std::istringstream in(screen);
  bool past = false;
  int n = 0;
  for (std::string row; std::getline(in, row);) {
    if (past && row.find(part) != std::string::npos) ++n;
    past = past || row.find(after) != std::string::npos;
  }
  return n;
}

class ToldE2eTest : public GameTerminalTest {
 protected:
  // Quorvane with these options on a new data file, up to the game's prompt.
  void Start(const std::string& options = "") {
    // Without a desktop, so that the map is drawn on the text screen.
    StartNew("env -u DISPLAY -u WAYLAND_DISPLAY " + ShellQuote(kBin + "/quorvane") + " " + options +
             " 1");
    AtThePrompt();
  }
};

// Commands at the game's prompt in sector 1: what the screen then shows.
TEST_F(ToldE2eTest, CommandsInFedSpace) {
  const struct {
    const char* name;
    const char* typed;
    const char* told;   // on the screen once the command has done
    const char* then;   // below it when the game answers, else nullptr
    const char* after;  // and below the row holding this,
    const char* once;   // a row holding this only once
  } cases[] = {
      {"/F where the game allows no fighters", "/F", "Fighters are never deployed in FedSpace.",
       nullptr, "/F", "Fighters are never deployed"},
      {"/K: the computer's prompt after the list", "/K", "<Computer deactivated>", kPrompt.c_str(),
       "You have explored the following sectors:", "Computer command"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    name = c.typed + 1;  // a terminal for each
    std::filesystem::remove(dir / "GAME1.QVN");
    Configure();
    Start();
    tmux->Type(name, c.typed);
    ASSERT_TRUE(tmux->WaitFor(name, c.told, kWait)) << Screen();
    if (c.then) {
      ASSERT_TRUE(PollUntil(kWait, [&] {
        const std::string s = Screen();
        const size_t then = s.rfind(c.then);
        return then != s.npos && then > s.find(c.told);
      })) << Screen();
    }
    EXPECT_EQ(1, RowsWithAfter(Screen(), c.after, c.once)) << Screen();
    Quit();
  }
}

// The first run: the setup program saved without a data file, and the
// chooser says there is none and how to add one; ESC leaves.
TEST_F(ToldE2eTest, TheChooserWithNoDataFilesSaysHowToAddOne) {
  tmux->Start(name, ShellQuote(kBin + "/quorvane") + " --line " + ShellQuote("exec:" + kGame));
  ASSERT_TRUE(tmux->WaitFor(name, "No configuration yet", kWait)) << Screen();
  tmux->Type(name, "S");
  ASSERT_TRUE(tmux->WaitFor(name, "Enter number (1-30)", kWait)) << Screen();
  EXPECT_TRUE(tmux->WaitFor(
      name, "No data files yet: press Enter, then add one in the setup program and save.", kWait))
      << Screen();
  tmux->Keys(name, "Escape");
  EXPECT_EQ(1, tmux->WaitExit(name, kWait)) << Screen();
}

// A telnet client of the session port is drawn the screen as it joins, and
// again when the map it opened closes.
TEST_F(ToldE2eTest, ASessionPortClientSeesTheScreenAtOnceAndAfterTheMap) {
  ASSERT_EQ(0, std::system("command -v telnet >/dev/null")) << "telnet is needed";
  Configure();
  const int port = FreePort();
  Start("--listen 127.0.0.1:" + std::to_string(port));
  tmux->Start("tn", "telnet 127.0.0.1 " + std::to_string(port));
  ASSERT_TRUE(tmux->WaitFor("tn", "Credits        : 20,000", kWait)) << tmux->Screen("tn");
  EXPECT_TRUE(tmux->WaitFor("tn", "Command [TL=00:00:00]:[1] (?=Help)? :", kWait))
      << tmux->Screen("tn");
  EXPECT_EQ(std::string::npos, tmux->Screen("tn").find("Connected to"))
      << "drawn on a clear screen";

  tmux->Type("tn", "/G");
  ASSERT_TRUE(tmux->WaitFor("tn", "+Levels-", kWait)) << tmux->Screen("tn");
  tmux->Type("tn", "D");
  EXPECT_TRUE(PollUntil(kWait, [&] {
    const std::string s = tmux->Screen("tn");
    return s.find("+Levels-") == std::string::npos && s.find("Credits        : 20,000") != s.npos;
  })) << tmux->Screen("tn");
  Quit();
}

}  // namespace
}  // namespace qvtest
