// /D on a pseudo-terminal: the shell runs on the terminal while the BBS (a
// program on an exec: line) goes on sending; afterwards the screen is as it
// was, cell for cell, and what the BBS sent is shown.
#include "app/shell_command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/main_loop.h"
#include "database/config.h"
#include "database/files_fixture.h"
#include "line/line.h"
#include "platform/headless_console.h"
#include "platform/wait.h"
#include "serial/async.h"

namespace qvtest {
namespace {

using namespace qv;
namespace fs = std::filesystem;

// Sends "BBS ready", then, once the shell has started (the file go), twenty
// lines while the shell still runs; then echoes what it is sent.
constexpr const char* kBbs =
    "printf 'BBS ready\\r\\n'; while [ ! -e go ]; do sleep 0.01; done; i=0; "
    "while [ $i -lt 20 ]; do printf 'meanwhile line %d\\r\\n' $i; i=$((i+1)); done; "
    "touch sent; exec cat";
// Prints, tells the BBS, and ends once the BBS has sent its lines.
constexpr const char* kShell =
    "#!/bin/sh\nprintf 'hello from the shell\\n'\ntouch go\n"
    "while [ ! -e sent ]; do sleep 0.01; done\nsleep 0.2\nexit 3\n";

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class ShellCommandTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    SetConsole(&screen);
    SetClock(nullptr);  // the BBS and the shell are real programs
    MakeDatabase();
    std::strcpy(PathName, "./GAME1.QVN");
    std::string error;
    std::unique_ptr<Line> bbs = OpenLine(std::string("exec:") + kBbs, 0, &error);
    ASSERT_NE(bbs, nullptr) << error;
    ASSERT_EQ(Async_OpenLine(0, std::move(bbs), 32000), 1);
    SetLineWaitFd(Async_WaitFd(0));
    ASSERT_TRUE(ShowUntil("BBS ready", 10000)) << screen.model().ScreenText();
    std::ofstream(dir_ / "shell.sh") << kShell;
    fs::permissions(dir_ / "shell.sh", fs::perms::owner_all);
    saved_shell_ = std::getenv("SHELL") ? std::getenv("SHELL") : "";
  }
  void TearDown() override {
    setenv("SHELL", saved_shell_.c_str(), 1);
    SetLineWaitFd(-1);
    FilesTest::TearDown();
  }
  // Runs the main loop until text is on the screen, at most timeout_ms.
  bool ShowUntil(const std::string& text, int timeout_ms) {
    for (const int64_t end = NowMs() + timeout_ms; NowMs() < end;) {
      RunUntilIdle();
      if (screen.model().ScreenText().find(text) != std::string::npos) return true;
      WaitForInput(50);
    }
    return false;
  }
  // ShellDOS with the process's terminal a pty of the test's; what the pty
  // got.
  std::string ShellOnAPty() {
    int master = -1, slave = -1;
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    int saved[3];
    for (int fd = 0; fd < 3; ++fd) {
      saved[fd] = dup(fd);
      dup2(slave, fd);
    }
    ShellDOS();
    for (int fd = 0; fd < 3; ++fd) {
      dup2(saved[fd], fd);
      close(saved[fd]);
    }
    close(slave);
    std::string got;
    char buf[4096];
    fcntl(master, F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) got.append(buf, n);
    close(master);
    return got;
  }

  HeadlessConsole screen;
  std::string saved_shell_;
};

TEST_F(ShellCommandTest, TheScreenComesBackCellForCellAndTheBbsTextFollows) {
  setenv("SHELL", (dir_ / "shell.sh").c_str(), 1);
  screen.GotoXY(10, 12);
  ConWrite("the program's own words");
  screen.GotoXY(1, 24);
  const ScreenModel::Snapshot before = screen.model().Save();

  const std::string terminal = ShellOnAPty();

  EXPECT_NE(terminal.find("hello from the shell"), std::string::npos) << terminal;
  const ScreenModel::Snapshot after = screen.model().Save();
  EXPECT_TRUE(after.grid == before.grid) << screen.model().ScreenText();
  EXPECT_EQ(after.col, before.col);
  EXPECT_EQ(after.row, before.row);
  EXPECT_GT(Async[0].Buffer_Used, 0) << "the BBS's text waits in the receive ring";
  EXPECT_TRUE(fs::exists("GAME1.QVN")) << "the data file is saved first";

  ASSERT_TRUE(ShowUntil("meanwhile line 19", 10000)) << screen.model().ScreenText();
  const std::string shown = screen.model().ScreenText();
  size_t at = 0;
  for (int i = 0; i < 20; ++i) {
    at = shown.find("meanwhile line " + std::to_string(i) + "\n", at);
    ASSERT_NE(at, std::string::npos) << "line " << i << " of\n" << shown;
  }
}

TEST_F(ShellCommandTest, AShellThatCannotStartIsSaidAndTheLineStaysUp) {
  fs::create_directory("a-directory");
  struct Case {
    std::string shell, reason;
  } cases[] = {{"/nonexistent/shell", "No such file or directory"},
               {"./a-directory", "Permission denied"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shell);
    setenv("SHELL", c.shell.c_str(), 1);
    screen.ClrScr();
    ShellOnAPty();
    EXPECT_NE(screen.model().ScreenText().find("Unable to start the command shell " + c.shell +
                                               ": " + c.reason),
              std::string::npos)
        << screen.model().ScreenText();
    ASSERT_EQ(Async_Send(0, 'x'), 0);
    ASSERT_EQ(Async_Send(0, '\r'), 0);
  }
  EXPECT_FALSE(Async_LineClosed(0));
  // The BBS still answers: cat echoes what it is sent.
  EXPECT_TRUE(ShowUntil("x\n", 10000)) << screen.model().ScreenText();
}

TEST(ShellProgramTest, ShellElseComspecElseBinSh) {
  const std::string shell = std::getenv("SHELL") ? std::getenv("SHELL") : "";
  const std::string comspec = std::getenv("COMSPEC") ? std::getenv("COMSPEC") : "";
  struct Case {
    const char *shell, *comspec, *expected;
  } cases[] = {{"/bin/bash", "/x/cmd", "/bin/bash"},
               {"", "/x/cmd", "/x/cmd"},
               {nullptr, nullptr, "/bin/sh"},
               {"", "", "/bin/sh"}};
  for (const Case& c : cases) {
    c.shell ? setenv("SHELL", c.shell, 1) : unsetenv("SHELL");
    c.comspec ? setenv("COMSPEC", c.comspec, 1) : unsetenv("COMSPEC");
    EXPECT_EQ(ShellProgram(), c.expected);
  }
  setenv("SHELL", shell.c_str(), 1);
  comspec.empty() ? unsetenv("COMSPEC") : setenv("COMSPEC", comspec.c_str(), 1);
}

}  // namespace
}  // namespace qvtest
