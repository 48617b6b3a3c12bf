// Quorvane on a serial: line against the bundled game: a pseudo-terminal
// stands for the serial device, and the game answers on its master side, as a
// modem that already holds the call would. What a pty can show is checked:
// its rate and flags, that Quorvane leaves it as it found it at rate 0 and
// never with hang-up on close, that another program can have it afterwards.
// A pty has no DTR line, so DTR itself is only seen in the driver's tests.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/trade/program_run.h"
#include "e2e/trade/tmux_screen.h"
#include "support/scratch_dir.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;
constexpr int kLong = 20000;

// The game on a pty of its own, its bytes carried to and from the master of
// the device pty by a thread: the far end of the serial line.
class GameModem {
 public:
  GameModem() {
    if (openpty(&line_, &device_fd_, nullptr, nullptr, nullptr) != 0) return;
    // The programs started here must not hold the line open.
    fcntl(line_, F_SETFD, FD_CLOEXEC);
    fcntl(device_fd_, F_SETFD, FD_CLOEXEC);
    device_ = ttyname(device_fd_);
    // Raw, as the program that made the call leaves the line, so that the
    // game's first words are not echoed back to it before Quorvane starts.
    termios raw{};
    tcgetattr(device_fd_, &raw);
    cfmakeraw(&raw);
    tcsetattr(device_fd_, TCSANOW, &raw);
    winsize ws{25, 80, 0, 0};
    game_pid_ = forkpty(&game_, nullptr, &raw, &ws);
    if (game_pid_ == 0) {
      const std::string game = std::string(QV_BINARY_DIR) + "/sim/twgame";
      execl(game.c_str(), game.c_str(), "--seed", "7", static_cast<char*>(nullptr));
      _exit(127);
    }
    fcntl(game_, F_SETFD, FD_CLOEXEC);
    fcntl(line_, F_SETFL, O_NONBLOCK);  // bytes nobody takes are dropped
    fcntl(game_, F_SETFL, O_NONBLOCK);
    relay_ = std::thread([this] { Relay(); });
  }
  ~GameModem() {
    stop_ = true;
    if (relay_.joinable()) relay_.join();
    if (game_pid_ > 0) {
      kill(game_pid_, SIGKILL);
      waitpid(game_pid_, nullptr, 0);
    }
    for (int fd : {line_, device_fd_, game_})
      if (fd >= 0) close(fd);
  }
  const std::string& device() const { return device_; }
  // The device's settings, as the modem side sees them.
  termios Settings() const {
    termios t{};
    tcgetattr(line_, &t);
    return t;
  }
  void Preset(speed_t speed, bool two_stop_bits) {
    termios t = Settings();
    t.c_cflag = (t.c_cflag & ~CSTOPB) | (two_stop_bits ? CSTOPB : 0) | HUPCL;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    tcsetattr(line_, TCSANOW, &t);
  }
  // The modem goes: the line's master side closes (a USB adapter unplugged).
  void Unplug() {
    stop_ = true;
    relay_.join();
    close(line_);
    line_ = -1;
  }
  // What Quorvane sent to the game.
  std::string received() const { return received_; }

 private:
  void Relay() {
    char buf[4096];
    while (!stop_) {
      pollfd p[2] = {{line_, POLLIN, 0}, {game_, POLLIN, 0}};
      if (poll(p, 2, 50) <= 0) continue;
      if (p[0].revents & POLLIN) {
        ssize_t n = read(line_, buf, sizeof buf);
        if (n > 0) {
          received_.append(buf, static_cast<size_t>(n));
          if (write(game_, buf, static_cast<size_t>(n)) < 0 && errno != EAGAIN) return;
        }
      }
      if (p[1].revents & POLLIN) {
        ssize_t n = read(game_, buf, sizeof buf);
        if (n <= 0) return;
        if (write(line_, buf, static_cast<size_t>(n)) < 0 && errno != EAGAIN) return;
      }
    }
  }

  int line_ = -1, device_fd_ = -1, game_ = -1;
  pid_t game_pid_ = -1;
  std::string device_;
  std::thread relay_;
  std::atomic<bool> stop_{false};
  std::string received_;
};

class SerialSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDir("qv-serial");
    ASSERT_FALSE(dir_.empty());
    WriteTestConfig(dir_, {"GAME1.QVN"});
    ASSERT_FALSE(modem_.device().empty());
  }
  void TearDown() override {
    if (!std::getenv("QV_KEEP")) fs::remove_all(dir_);
  }
  // Quorvane on the device, at the game's first prompt after a new data file.
  std::unique_ptr<ProgramPipe> Start(const std::string& options) {
    auto p = std::make_unique<ProgramPipe>(
        dir_.string(),
        std::vector<std::string>{std::string(QV_BINARY_DIR) + "/quorvane", "1", "--line",
                                 "serial:" + modem_.device() + options},
        true);
    EXPECT_TRUE(p->Expect("How many sectors", kLong)) << p->output();
    p->Send("\r");
    EXPECT_TRUE(p->Expect("Post it? (y/N)", kLong)) << p->output();
    p->Send("n");
    return p;
  }
  bool DeviceFree() {
    int fd = open(modem_.device().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) close(fd);
    return free;
  }

  fs::path dir_;
  GameModem modem_;
};

TEST_F(SerialSessionTest, OpeningDialogueAtTheDevicesOwnRateLeavesItAsFound) {
  modem_.Preset(B2400, true);
  const termios before = modem_.Settings();
  auto p = Start("");
  ASSERT_TRUE(p->Expect("Command [TL=", kLong)) << p->output() << "\nsent: " << modem_.received();
  ASSERT_TRUE(p->Expect("Ver# 2.00", kLong)) << p->output();
  ASSERT_TRUE(p->Expect("Trader Name", kLong)) << p->output();
  EXPECT_FALSE(DeviceFree());  // held while Quorvane runs
  termios during = modem_.Settings();
  EXPECT_EQ(cfgetospeed(&during), speed_t(B2400));
  EXPECT_FALSE(during.c_cflag & HUPCL);
  p->Send("/q");
  EXPECT_EQ(p->Wait(kLong), 0) << p->output();
  termios after = modem_.Settings();
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
  EXPECT_EQ(after.c_cflag & (CSIZE | PARENB | CSTOPB), before.c_cflag & (CSIZE | PARENB | CSTOPB));
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_FALSE(after.c_cflag & HUPCL);  // the line stays up when the device closes
  EXPECT_TRUE(DeviceFree());
  // The game spoke first, so no carriage return woke it; the opening
  // dialogue's keys reached it: the fighter list, the version, the info.
  EXPECT_EQ(modem_.received().substr(0, 3), "GVI") << modem_.received();
  EXPECT_TRUE(fs::exists(dir_ / "GAME1.QVN"));
}

TEST_F(SerialSessionTest, ConfiguredRateIsSetOnTheDevice) {
  struct Case {
    std::string options;
    speed_t speed;
  } cases[] = {{"?baud=9600", B9600}, {"?baud=115200", B115200}, {"?baud=300", B300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    modem_.Preset(B2400, true);
    fs::remove(dir_ / "GAME1.QVN");
    auto p = Start(c.options);
    ASSERT_TRUE(p->Expect("Command [TL=", kLong)) << p->output();
    termios t = modem_.Settings();
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_FALSE(t.c_cflag & CSTOPB);  // one stop bit
    p->Send("/q");
    EXPECT_EQ(p->Wait(kLong), 0) << p->output();
  }
}

TEST_F(SerialSessionTest, UnpluggedDeviceSavesAndLeaves) {
  auto p = Start("");
  ASSERT_TRUE(p->Expect("Command [TL=", kLong)) << p->output();
  modem_.Unplug();
  ASSERT_TRUE(p->Expect("Connection to the BBS closed.", kLong)) << p->output();
  EXPECT_TRUE(p->Expect("Database being saved to disk file.", kLong)) << p->output();
  EXPECT_EQ(p->Wait(kLong), 0) << p->output();
  EXPECT_TRUE(fs::exists(dir_ / "GAME1.QVN"));
}

TEST_F(SerialSessionTest, RefusedDevicesEndWithAMessage) {
  int holder = open(modem_.device().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  struct Case {
    std::string address;
    std::string message;
  } cases[] = {
      {"serial:/dev/no-such-tty", "Cannot open serial device /dev/no-such-tty"},
      {"serial:/dev/null", "is not a terminal device"},
      {"serial:" + modem_.device(), "is held by another program"},
      {"serial:" + modem_.device() + "?baud=14400", "The rate 14400 baud is not one"},
      {"serial:" + modem_.device() + "?baud=230400", "The rate 230400 baud is not one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    if (c.address.find("baud") != std::string::npos) flock(holder, LOCK_UN);
    fs::remove(dir_ / "GAME1.QVN");
    ProgramPipe p(dir_.string(),
                  {std::string(QV_BINARY_DIR) + "/quorvane", "1", "--line", c.address}, true);
    ASSERT_TRUE(p.Expect("How many sectors", kLong)) << p.output();
    p.Send("\r");
    ASSERT_TRUE(p.Expect("Post it? (y/N)", kLong)) << p.output();
    p.Send("n");
    ASSERT_TRUE(p.Expect(c.message, kLong)) << p.output();
    ASSERT_TRUE(p.Expect("Press any key to exit.", kLong)) << p.output();
    p.Send(" ");
    EXPECT_EQ(p.Wait(kLong), 1) << p.output();
  }
  close(holder);
}

// What the player sees in a real terminal: the game's screens through the
// serial line, and the message of a device that another program holds.
TEST_F(SerialSessionTest, RealTerminalShowsTheGameAndTheRefusal) {
  const std::string quorvane = std::string(QV_BINARY_DIR) + "/quorvane 1 --line serial:";
  {
    TmuxScreen screen(dir_.string(), quorvane + modem_.device());
    ASSERT_TRUE(screen.started()) << "tmux is needed (scripts/install-deps.sh installs it)";
    ASSERT_TRUE(screen.WaitFor("How many sectors", kLong)) << screen.Text();
    screen.Press("Enter");
    ASSERT_TRUE(screen.WaitFor("Post it? (y/N)", kLong)) << screen.Text();
    screen.Type("n");
    ASSERT_TRUE(screen.WaitFor("Trader Name", kLong)) << screen.Text();
    ASSERT_TRUE(screen.WaitFor("(?=Help)? :", kLong)) << screen.Text();
    EXPECT_EQ(screen.Text().find("You should not see this message"), std::string::npos);
    screen.Type("/q");
    EXPECT_TRUE(screen.WaitForEnd(kLong)) << screen.Text();
  }
  int holder = open(modem_.device().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  TmuxScreen screen(dir_.string(), quorvane + modem_.device());
  ASSERT_TRUE(screen.WaitFor("is held by another", kLong)) << screen.Text();
  EXPECT_TRUE(screen.WaitFor("Press any key to exit.", kLong)) << screen.Text();
  screen.Press("Enter");
  EXPECT_TRUE(screen.WaitForEnd(kLong)) << screen.Text();
  close(holder);
}

}  // namespace
}  // namespace qvtest
