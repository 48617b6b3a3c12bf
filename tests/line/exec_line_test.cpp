// exec: lines: a shell command on a pseudo-terminal.
#include "line/exec_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>

#include "line/line.h"
#include "line_test_util.h"

namespace {

using linetest::ReadLineUntil;

std::unique_ptr<qv::Line> Open(const std::string& command) {
  std::string error;
  auto line = qv::OpenLine("exec:" + command, 0, &error);
  EXPECT_TRUE(line) << error;
  return line;
}

qv::ExecLine& AsExec(qv::Line& line) {
  return dynamic_cast<qv::ExecLine&>(line);
}

bool Reaped(pid_t pid) {
  return waitpid(pid, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

TEST(ExecLineTest, OutputThenEndOfStreamWithChildReaped) {
  auto line = Open("printf hello; exit 3");
  ASSERT_TRUE(line);
  pid_t pid = AsExec(*line).child();
  linetest::LineRead got = ReadLineUntil(*line, "");
  EXPECT_EQ(got.text, "hello");
  EXPECT_TRUE(got.ended);
  uint8_t buf[4];
  EXPECT_EQ(line->Read(buf, sizeof buf), -1);
  EXPECT_EQ(line->Fd(), -1);
  EXPECT_EQ(AsExec(*line).child(), -1);
  EXPECT_TRUE(WIFEXITED(AsExec(*line).status()) && WEXITSTATUS(AsExec(*line).status()) == 3);
  EXPECT_TRUE(Reaped(pid));
  EXPECT_FALSE(line->Write(buf, 1));
}

TEST(ExecLineTest, ChildReadsWhatWeWrite) {
  auto line = Open("read answer; echo \"got:$answer\"");
  ASSERT_TRUE(line);
  const std::string keys = "Y\xFF\r";
  ASSERT_TRUE(line->Write(reinterpret_cast<const uint8_t*>(keys.data()), keys.size()));
  EXPECT_NE(ReadLineUntil(*line, "got:Y\xFF\r\n").text.find("got:Y\xFF\r\n"), std::string::npos);
  EXPECT_TRUE(ReadLineUntil(*line, "").ended);
}

TEST(ExecLineTest, TerminalIsAnsiOf80By25) {
  auto line = Open("echo \"[$TERM]\"; stty size");
  ASSERT_TRUE(line);
  linetest::LineRead got = ReadLineUntil(*line, "");
  EXPECT_EQ(got.text, "[ansi]\r\n25 80\r\n");
  EXPECT_TRUE(got.ended);
}

TEST(ExecLineTest, ReleaseHangsUpARunningChildAndReapsIt) {
  auto line = Open("echo ready; while :; do read x; done");
  ASSERT_TRUE(line);
  ASSERT_NE(ReadLineUntil(*line, "ready").text.find("ready"), std::string::npos);
  pid_t pid = AsExec(*line).child();
  ASSERT_GT(pid, 0);
  line->Release();
  EXPECT_EQ(AsExec(*line).child(), -1);
  EXPECT_TRUE(Reaped(pid));
  uint8_t buf[4];
  EXPECT_EQ(line->Read(buf, sizeof buf), -1);
}

TEST(ExecLineTest, DestroyingTheLineLeavesNoChild) {
  pid_t pid;
  {
    auto line = Open("exec cat");
    ASSERT_TRUE(line);
    pid = AsExec(*line).child();
  }
  EXPECT_TRUE(Reaped(pid));
}

TEST(ExecLineTest, UnknownCommandEndsTheStream) {
  auto line = Open("no-such-command-here");
  ASSERT_TRUE(line);
  linetest::LineRead got = ReadLineUntil(*line, "");
  EXPECT_NE(got.text.find("not found"), std::string::npos) << got.text;
  EXPECT_TRUE(got.ended);
  EXPECT_EQ(WEXITSTATUS(AsExec(*line).status()), 127);
}

}  // namespace

// The shell's own child (a game saving its state on the hang-up) has finished
// when Release returns, so nothing it writes races with what comes next.
TEST(ExecLineTest, ReleaseWaitsForWhatTheShellStarted) {
  char dir[] = "/tmp/qv-exec-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string saved = std::string(dir) + "/saved";
  auto line = Open("sh -c 'trap \"echo saved >" + saved +
                   "; exit 0\" HUP; echo ready; while :; do sleep 0.05; done'");
  ASSERT_TRUE(line);
  ASSERT_EQ(ReadLineUntil(*line, "ready").text.find("ready") != std::string::npos, true);
  line->Release();
  EXPECT_EQ(access(saved.c_str(), F_OK), 0) << "the child's hang-up work was cut short";
  unlink(saved.c_str());
  rmdir(dir);
}
