#pragma once
// Quorvane in a real terminal against the bundled game: a scratch directory
// (kept when QV_KEEP is set), a tmux server of the test's own and the
// session "qv", a data file GAME1.QVN on twgame, and the steps every such
// test takes to reach the game's prompt.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "e2e/terminal/terminal_sessions.h"

namespace qvtest {

class GameTerminalTest : public ::testing::Test {
 protected:
  static constexpr int kWait = 20000;
  inline static const std::string kBin = QV_BINARY_DIR;
  inline static const std::string kGame = kBin + "/sim/twgame --seed 1";
  inline static const std::string kPrompt = "(?=Help)? :";

  void SetUp() override {
    char tmpl[] = "/tmp/qv-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    ASSERT_EQ(0, std::system("tmux -V >/dev/null 2>&1"))
        << "tmux is needed (scripts/install-deps.sh installs it)";
    tmux = std::make_unique<TerminalSessions>(dir.string());
  }
  void TearDown() override {
    tmux.reset();
    std::error_code ignored;
    if (!std::getenv("QV_KEEP")) std::filesystem::remove_all(dir, ignored);
  }

  // Data file GAME1.QVN on the bundled game, colours on, and settings
  // ("--set Name=Value ...").
  void Configure(const std::string& settings = "") { ConfigureAddress("exec:" + kGame, settings); }
  // The same on another address (an exec: command or a whole address).
  void ConfigureAddress(const std::string& address, const std::string& settings = "") {
    const std::string cmd = "cd " + ShellQuote(dir.string()) + " && " +
                            ShellQuote(kBin + "/qvnsetup") + " --script --add GAME1.QVN --line " +
                            ShellQuote("GAME1.QVN=" + address) +
                            " --set InstructionsOn=0 --set AnsiOn=1 " + settings + " >/dev/null";
    ASSERT_EQ(0, std::system(cmd.c_str()));
  }
  // command (a shell command running Quorvane on data file 1) in the session,
  // on a new data file: the universe's size and no to the announcement.
  void StartNew(const std::string& command) {
    tmux->Start(name, command);
    ASSERT_TRUE(tmux->WaitFor(name, "How many sectors", kWait)) << Screen();
    tmux->Keys(name, "Enter");
    ASSERT_TRUE(tmux->WaitFor(name, "Post it? (y/N)", kWait)) << Screen();
    tmux->Keys(name, "n");
  }
  void AtThePrompt() {
    ASSERT_TRUE(tmux->WaitFor(name, "Credits", kWait)) << Screen();
    ASSERT_TRUE(tmux->WaitFor(name, kPrompt, kWait)) << Screen();
  }
  void Quit() {
    tmux->Type(name, "/q");
    EXPECT_EQ(0, tmux->WaitExit(name, kWait)) << Screen();
  }
  std::string Screen() { return tmux->Screen(name); }

  std::filesystem::path dir;
  std::unique_ptr<TerminalSessions> tmux;
  std::string name = "qv";
};

}  // namespace qvtest
