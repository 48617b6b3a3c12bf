// The session shared through --listen, in real terminals: Quorvane against
// the bundled game in one tmux session, the Debian telnet program in another,
// and the tests' own telnet client beside them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "e2e/terminal/terminal_sessions.h"
#include "support/telnet_test_client.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;
constexpr int kWait = 20000;

const std::string kBin = QV_BINARY_DIR;
const std::string kPrompt = "(?=Help)? :";

class ShareE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qv-share-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    ASSERT_EQ(0, std::system("tmux -V >/dev/null 2>&1 && command -v telnet >/dev/null"))
        << "tmux and telnet are needed (scripts/install-deps.sh installs them)";
    tmux = std::make_unique<TerminalSessions>(dir.string());
    port = FreePort();
    const std::string cmd = "cd " + ShellQuote(dir.string()) + " && " +
                            ShellQuote(kBin + "/qvnsetup") + " --script --add GAME1.QVN --line " +
                            ShellQuote("GAME1.QVN=exec:" + kBin + "/sim/twgame --seed 1") +
                            " --set InstructionsOn=0 --set AnsiOn=1 >/dev/null";
    ASSERT_EQ(0, std::system(cmd.c_str()));
  }
  void TearDown() override {
    tmux.reset();
    std::error_code ignored;  // a program the test left may still write there
    if (!std::getenv("QV_KEEP")) fs::remove_all(dir, ignored);
  }
  // Quorvane with these options on a new data file, up to the game's prompt.
  void StartQuorvane(const std::string& options) {
    tmux->Start("qv", ShellQuote(kBin + "/quorvane") + " " + options + " 1");
    ASSERT_TRUE(tmux->WaitFor("qv", "How many sectors", kWait)) << tmux->Screen("qv");
    tmux->Keys("qv", "Enter");
    ASSERT_TRUE(tmux->WaitFor("qv", "Post it? (y/N)", kWait)) << tmux->Screen("qv");
    tmux->Keys("qv", "n");
    ASSERT_TRUE(tmux->WaitFor("qv", kPrompt, kWait)) << tmux->Screen("qv");
  }
  void StartTelnet(const std::string& name) {
    tmux->Start(name, "telnet 127.0.0.1 " + std::to_string(port));
  }
  void Leave() {
    tmux->Keys("qv", "/q");
    EXPECT_EQ(0, tmux->WaitExit("qv", kWait)) << tmux->Screen("qv");
  }

  fs::path dir;
  std::unique_ptr<TerminalSessions> tmux;
  int port = 0;
};

// Keys typed in telnet reach the game; the game's answer shows in telnet, in
// Quorvane and at the tests' client with its colours; a slash command from
// the tests' client is answered to it and on Quorvane's screen, not in
// telnet.
TEST_F(ShareE2eTest, TelnetAndATestClientShareTheSession) {
  StartQuorvane("--listen 127.0.0.1:" + std::to_string(port));
  StartTelnet("tn");
  ASSERT_TRUE(tmux->WaitFor("qv", "joined", kWait)) << tmux->Screen("qv");
  TelnetTestClient client(port);
  ASSERT_TRUE(client.connected());
  const auto nothing = [] {};

  tmux->Type("tn", "D");
  ASSERT_TRUE(tmux->WaitFor("tn", "Sector  : 1 in The Federation", kWait)) << tmux->Screen("tn");
  EXPECT_TRUE(tmux->WaitFor("qv", "<Re-Display>", kWait)) << tmux->Screen("qv");
  ASSERT_TRUE(client.ReadUntil(nothing, "<Re-Display>", kWait)) << client.data();
  EXPECT_NE(std::string::npos, client.data().find("\x1b[")) << "the game's colours as sent";

  // The adjacent sectors: a screen of Quorvane's own, after clearing it.
  client.Send("/a");
  ASSERT_TRUE(client.ReadUntil(nothing, "\x1b[2J", kWait)) << client.data();
  ASSERT_TRUE(client.ReadUntil(nothing, "une", kWait)) << client.data();
  EXPECT_TRUE(PollUntil(kWait, [&] {
    return tmux->Screen("qv").find("<Re-Display>") == std::string::npos;
  })) << tmux->Screen("qv");
  EXPECT_NE(std::string::npos, tmux->Screen("tn").find("<Re-Display>")) << tmux->Screen("tn");

  client.Send("I");
  EXPECT_TRUE(tmux->WaitFor("tn", "Trader Name", kWait)) << tmux->Screen("tn");
  tmux->Keys("tn", "C-]");
  ASSERT_TRUE(tmux->WaitFor("tn", "telnet>", kWait)) << tmux->Screen("tn");
  tmux->Type("tn", "quit");
  tmux->Keys("tn", "Enter");
  EXPECT_TRUE(tmux->WaitFor("qv", ": left", kWait)) << tmux->Screen("qv");
  Leave();
}

// Off the loopback address a password from QUORVANE.LSN is asked: a wrong
// one ends the connection, the right one lets telnet in; neither is shown
// in telnet or in Quorvane, nor written to its files.
TEST_F(ShareE2eTest, APasswordIsAskedOffLoopbackAndNeverShown) {
  std::ofstream(dir / "QUORVANE.LSN") << "listen 0.0.0.0:" << port << "\npassword Zq7word\n";
  StartQuorvane("");
  StartTelnet("wrong");
  ASSERT_TRUE(tmux->WaitFor("wrong", "Password:", kWait)) << tmux->Screen("wrong");
  tmux->Type("wrong", "Zq7wore");
  tmux->Keys("wrong", "Enter");
  ASSERT_TRUE(tmux->WaitFor("wrong", "Wrong password.", kWait)) << tmux->Screen("wrong");
  EXPECT_TRUE(tmux->WaitFor("wrong", "Connection closed", kWait)) << tmux->Screen("wrong");
  EXPECT_EQ(std::string::npos, tmux->Screen("wrong").find("Zq7wor")) << tmux->Screen("wrong");

  StartTelnet("right");
  ASSERT_TRUE(tmux->WaitFor("right", "Password:", kWait)) << tmux->Screen("right");
  tmux->Type("right", "Zq7word");
  tmux->Keys("right", "Enter");
  ASSERT_TRUE(tmux->WaitFor("right", "you share this session", kWait)) << tmux->Screen("right");
  tmux->Type("right", "D");
  ASSERT_TRUE(tmux->WaitFor("right", "Sector  : 1", kWait)) << tmux->Screen("right");
  EXPECT_EQ(std::string::npos, tmux->Screen("right").find("Zq7wor")) << tmux->Screen("right");
  EXPECT_EQ(std::string::npos, tmux->Screen("qv").find("Zq7wor")) << tmux->Screen("qv");
  Leave();
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename() == "QUORVANE.LSN") continue;
    EXPECT_EQ(std::string::npos, FileBytes(entry.path().string()).find("Zq7wor")) << entry.path();
  }
}

// A loopback port needs no password; any other refuses to start without one.
TEST_F(ShareE2eTest, OffLoopbackWithoutAPasswordQuorvaneDoesNotStart) {
  tmux->Start("qv",
              ShellQuote(kBin + "/quorvane") + " --listen 0.0.0.0:" + std::to_string(port) + " 1");
  EXPECT_EQ(1, tmux->WaitExit("qv", kWait)) << tmux->Screen("qv");
  EXPECT_TRUE(tmux->WaitFor("qv", "needs a password", kWait)) << tmux->Screen("qv");
}

}  // namespace
}  // namespace qvtest
