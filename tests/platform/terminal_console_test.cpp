#include "platform/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/termination.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace qv {
namespace {

// A pseudo-terminal of the given size; the console draws on its slave side
// and the test reads what reached the "terminal" from the master side.
class PtyTerminal : public ::testing::Test {
 protected:
  void Open(int cols, int rows, const char* term = "xterm-256color") {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
    in_ = fdopen(slave_, "r");
    out_ = fdopen(dup(slave_), "w");
    TerminalOptions o;
    o.term = term;
    o.in = in_;
    o.out = out_;
    o.handle_signals = false;
    con_ = TerminalConsole::Open(o);
    ASSERT_NE(con_, nullptr);
    opened_ = Drain();
  }
  void TearDown() override {
    con_.reset();
    if (in_) std::fclose(in_);
    if (out_) std::fclose(out_);
    if (master_ >= 0) close(master_);
  }
  // Everything the console has written to the terminal so far.
  std::string Drain() {
    std::string out;
    char buf[4096];
    pollfd p{master_, POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, n);
    }
    return out;
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // The bytes are in the slave's queue once the line discipline has them.
    pollfd p{slave_, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 1000), 1);
  }

  int master_ = -1, slave_ = -1;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  std::unique_ptr<TerminalConsole> con_;
  std::string opened_;  // what the console drew when it took the terminal over
};

TEST_F(PtyTerminal, DrawsCp437AsUnicodeAndNeverPassesHostSequences) {
  Open(80, 25);
  con_->Write("\x1b[1;33mHello \xb3\xdb\xb0 caf\x82\r\n");
  con_->Write("\x1b]0;retitled\x07\x1b[6n\x1b[?1049h\x1b[>c");
  con_->Flush();
  std::string out = Drain();
  EXPECT_NE(out.find("Hello"), std::string::npos);
  EXPECT_NE(out.find("\u2502\u2588\u2591"), std::string::npos) << out;
  EXPECT_NE(out.find("caf\u00e9"), std::string::npos);
  EXPECT_NE(out.find("\x1b[93m"), std::string::npos) << "bright yellow as colour 11";
  EXPECT_EQ(out.find("retitled"), std::string::npos);
  EXPECT_EQ(out.find("[6n"), std::string::npos);
  EXPECT_EQ(out.find("[>c"), std::string::npos);
  EXPECT_EQ(con_->TakeHostReplies(), "\x1b[2;1R") << "the model still answers the host";
}

// Eight colours: bright is bold; the 64 combinations fit the 64 pairs.
TEST_F(PtyTerminal, EightColourTerminal) {
  Open(80, 25, "xterm");
  con_->Write("\x1b[1;33;44mX\x1b[0;30;40mY");
  con_->Flush();
  std::string out = Drain();
  EXPECT_TRUE(out.find("\x1b[1m") != std::string::npos ||
              out.find("\x1b[0;1m") != std::string::npos)
      << "bold";
  EXPECT_NE(out.find("33m"), std::string::npos);
  EXPECT_NE(out.find("44m"), std::string::npos);
  EXPECT_NE(out.find("30m"), std::string::npos);
}

TEST_F(PtyTerminal, FlushDrawsOnlyWhatChanged) {
  Open(80, 25);
  for (int r = 0; r < 24; ++r)
    con_->Write("\x1b[3" + std::to_string(r % 8) + "m" + std::string(79, 'a' + r % 26) + "\r\n");
  con_->Flush();
  std::string first = Drain();
  EXPECT_GT(first.size(), 24u * 79u);
  con_->Flush();
  EXPECT_LT(Drain().size(), 16u) << "nothing changed";
  con_->Write("\x1b[12;40HZ");
  con_->Flush();
  std::string second = Drain();
  EXPECT_NE(second.find('Z'), std::string::npos);
  EXPECT_LT(second.size(), 64u);
}

TEST_F(PtyTerminal, KeysDecodedFromTerminalSequences) {
  Open(80, 25);
  EXPECT_EQ(con_->InputFd(), slave_);
  EXPECT_EQ(get_escdelay(), 25);
  EXPECT_FALSE(con_->KeyPressed());
  Type(std::string("a\x1bOP\x1bOA\x1b[6~\x1b[2~\r\x7f/"));
  ASSERT_TRUE(con_->KeyPressed());
  std::vector<int> got;
  while (con_->KeyPressed()) got.push_back(con_->ReadKey());
  std::vector<int> want = {'a',        0, key::kF1,     0,  key::kUp, 0,
                           key::kPgDn, 0, key::kInsert, 13, 8,        '/'};
  EXPECT_EQ(got, want);
  Type("q");
  EXPECT_EQ(con_->ReadKey(), 'q');
}

// Home and End as tmux, screen and rxvt send them, whatever the terminfo
// entry in use says, and the entry's own forms too.
TEST_F(PtyTerminal, HomeAndEndInEveryCommonForm) {
  Open(80, 25);
  Type(std::string("\x1b[1~\x1b[4~\x1b[7~\x1b[8~\x1bOH\x1bOF\x1b[H\x1b[Fz"));
  std::vector<int> got;
  while (con_->KeyPressed()) got.push_back(con_->ReadKey());
  std::vector<int> want;
  for (int i = 0; i < 4; ++i) want.insert(want.end(), {0, key::kHome, 0, key::kEnd});
  want.push_back('z');
  EXPECT_EQ(got, want);
}

// Bytes that are not UTF-8 are dropped and the keys after them still come,
// in the non-blocking look and in a blocking read alike; a function key
// after a broken character is that key, and the terminal stays polled.
TEST_F(PtyTerminal, BytesThatAreNotUtf8NeverStopTheKeys) {
  Open(80, 25);
  const std::string bad[] = {"\xFF", "\x80", "\xC3", "\xE9", "\xED\xA0\x80", "\xC3\xC3"};
  for (const std::string& b : bad) {
    SCOPED_TRACE(testing::PrintToString(b));
    Type(b + "k");
    ASSERT_TRUE(con_->KeyPressed());
    EXPECT_EQ(con_->ReadKey(), 'k');
    EXPECT_FALSE(con_->KeyPressed());
    Type(b + "\x1bOA" + "k");
    EXPECT_EQ(con_->ReadKey(), 0);
    EXPECT_EQ(con_->ReadKey(), key::kUp);
    EXPECT_EQ(con_->ReadKey(), 'k');
    EXPECT_EQ(con_->InputFd(), slave_);
  }
  Type("\xC3(\xC3\xA9");
  EXPECT_EQ(con_->ReadKey(), '(');
  EXPECT_EQ(con_->ReadKey(), 0x82) << "e acute in CP437";
}

// Fewer rows than the screen's: the rows around the cursor, following it.
// Fewer columns: the last row says so. A resize draws everything again.
TEST_F(PtyTerminal, SmallTerminalFollowsTheCursorAndResizeRedraws) {
  Open(60, 20);
  con_->Write("top left\x1b[20;1Hrow twenty\x1b[5;50Hfar right\x1b[25;1Hprompt? ");
  con_->Flush();
  std::string out = Drain();
  EXPECT_NE(out.find("prompt? "), std::string::npos) << "the cursor's row is shown";
  EXPECT_NE(out.find("row twenty"), std::string::npos);
  EXPECT_EQ(out.find("top left"), std::string::npos) << "19 rows: 7 to 25";
  EXPECT_NE(opened_.find("Only 60 of the screen's 80 columns are shown"), std::string::npos);
  EXPECT_EQ(con_->WhereY(), 25) << "the model keeps its own 80 x 25";

  con_->Write("\x1b[1;1H");
  con_->Flush();
  out = Drain();
  EXPECT_NE(out.find("top left"), std::string::npos) << "the window follows the cursor up";
  EXPECT_NE(out.find("far right"), std::string::npos);

  winsize ws{};
  ws.ws_col = 100;
  ws.ws_row = 30;
  ASSERT_EQ(ioctl(slave_, TIOCSWINSZ, &ws), 0);
  raise(SIGWINCH);
  EXPECT_FALSE(con_->KeyPressed());
  out = Drain();
  EXPECT_NE(out.find("row twenty"), std::string::npos);
  EXPECT_NE(out.find("far right"), std::string::npos);
  EXPECT_NE(out.find("top left"), std::string::npos);
  EXPECT_NE(out.find("prompt?"), std::string::npos);
  EXPECT_EQ(out.find("columns are shown"), std::string::npos);
}

// The scroll-back view is drawn in place of the live screen with a marker;
// closing it draws the live screen again, and no marker.
TEST_F(PtyTerminal, ScrollBackViewIsMarkedAndLeavesTheLiveScreen) {
  Open(80, 25);
  con_->Write("live one\r\nlive two");
  con_->Flush();
  Drain();
  con_->ShowView({"history one", "history two"});
  con_->Flush();
  std::string out = Drain();
  EXPECT_NE(out.find("history one"), std::string::npos);
  EXPECT_NE(out.find("SCROLL-BACK"), std::string::npos);
  con_->Write("\r\nlive three");
  con_->CloseView();
  con_->Flush();
  out = Drain();
  EXPECT_NE(out.find("live one"), std::string::npos);
  EXPECT_NE(out.find("live three"), std::string::npos);
  con_->Flush();
  EXPECT_LT(Drain().size(), 16u) << "the marker's cells were drawn again with the rest";
}

// A terminal that cannot place the cursor is refused, with the reason.
TEST_F(PtyTerminal, DumbTerminalIsRefused) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  TerminalOptions o;
  o.term = "dumb";
  o.in = fdopen(slave, "r");
  o.out = fdopen(dup(slave), "w");
  o.handle_signals = false;
  std::string why;
  EXPECT_EQ(TerminalConsole::Open(o, &why), nullptr);
  EXPECT_NE(why.find("dumb cannot place the cursor"), std::string::npos) << why;
  std::fclose(o.in);
  std::fclose(o.out);
  close(master);
}

// The shell gets a terminal in its ordinary modes and the screen's text;
// afterwards the whole screen is drawn again.
TEST_F(PtyTerminal, SuspendAndResumeForAnotherProgram) {
  Open(80, 25);
  con_->Write("\x1b[1;33mType EXIT to return...\r\n");
  con_->Suspend();
  termios t{};
  ASSERT_EQ(tcgetattr(slave_, &t), 0);
  EXPECT_TRUE(t.c_lflag & ICANON);
  EXPECT_TRUE(t.c_lflag & ECHO);
  std::string out = Drain();
  EXPECT_NE(out.rfind("Type EXIT to return..."), std::string::npos);
  con_->Write("later");
  con_->Flush();
  EXPECT_EQ(Drain().find("later"), std::string::npos) << "nothing drawn while suspended";
  con_->Resume();
  ASSERT_EQ(tcgetattr(slave_, &t), 0);
  EXPECT_FALSE(t.c_lflag & ICANON);
  out = Drain();
  EXPECT_NE(out.find("Type EXIT to return..."), std::string::npos);
  EXPECT_NE(out.find("later"), std::string::npos);
}

TEST_F(PtyTerminal, ClosedTerminalGivesEsc) {
  Open(80, 25);
  close(master_);
  master_ = -1;
  EXPECT_FALSE(con_->KeyPressed());
  EXPECT_EQ(con_->InputFd(), -1) << "not polled again";
  EXPECT_EQ(con_->ReadKey(), key::kEsc);
}

// SIGTERM gives the terminal back its own modes before the program dies.
// The first SIGTERM asks for the saving exit: keys give ESC, the terminal stays
// ours. A second one ends the program with the terminal given back.
TEST(TerminalConsoleSignals, TerminateRestoresTheTerminal) {
  int master, slave;
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  ASSERT_TRUE(before.c_lflag & ICANON);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    TerminalOptions o;
    o.term = "xterm-256color";
    o.in = fdopen(slave, "r");
    o.out = fdopen(dup(slave), "w");
    auto con = TerminalConsole::Open(o);
    if (!con) _exit(2);
    termios during{};
    tcgetattr(slave, &during);
    if (during.c_lflag & ICANON) _exit(3);
    raise(SIGTERM);
    if (!qv::TerminationRequested() || con->ReadKey() != qv::key::kEsc) _exit(5);
    tcgetattr(slave, &during);
    if (during.c_lflag & ICANON) _exit(6);
    raise(SIGTERM);
    _exit(4);
  }
  // Keep the master drained so the child never blocks writing.
  int status = 0;
  char buf[4096];
  while (waitpid(pid, &status, WNOHANG) == 0) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 10) > 0 && read(master, buf, sizeof buf) <= 0) break;
  }
  if (!WIFSIGNALED(status) && !WIFEXITED(status)) waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_TRUE(after.c_lflag & ECHO);
  close(master);
  close(slave);
}

}  // namespace
}  // namespace qv
