// Serial devices on a pseudo-terminal pair; the master stands in for the
// modem. A pty keeps eight data bits without parity whatever it is told, and
// has no modem lines: its rate, stop bits and flags are what it shows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "line/serial_line.h"
#include "line_test_util.h"

namespace {

// A literal with its NULs.
template <size_t N>
std::string Bytes(const char (&s)[N]) {
  return std::string(s, N - 1);
}

class SerialDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    modem_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(modem_, 0);
    ASSERT_EQ(grantpt(modem_), 0);
    ASSERT_EQ(unlockpt(modem_), 0);
    device_ = ptsname(modem_);
  }
  void TearDown() override {
    if (modem_ >= 0) close(modem_);
  }
  std::unique_ptr<qv::SerialDevice> Open() {
    std::string error;
    auto d = qv::OpenSerialDevice(device_, "serial:" + device_, &error);
    EXPECT_TRUE(d) << error;
    return d;
  }
  termios Settings() {
    termios t{};
    EXPECT_EQ(tcgetattr(modem_, &t), 0);  // a pty master reports its slave's settings
    return t;
  }
  // The device as another program might have left it.
  void Preset(speed_t speed, tcflag_t format) {
    termios t = Settings();
    t.c_cflag = (t.c_cflag & ~(CSIZE | PARENB | CSTOPB)) | format | HUPCL;
    t.c_lflag |= ECHO | ICANON;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    ASSERT_EQ(tcsetattr(modem_, TCSANOW, &t), 0);
  }
  std::string ReadAll(qv::SerialDevice& d, size_t want) {
    std::string got;
    uint8_t buf[512];
    while (got.size() < want && linetest::WaitReadable(d.Fd())) {
      long n = d.Receive(buf, sizeof buf);
      if (n < 0) break;
      got.append(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
    }
    return got;
  }

  int modem_ = -1;
  std::string device_;
};

TEST_F(SerialDeviceTest, OpenKeepsRateAndFormatAndGoesRaw) {
  Preset(B2400, CS8 | CSTOPB);
  auto d = Open();
  termios t = Settings();
  EXPECT_EQ(cfgetospeed(&t), speed_t(B2400));
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_TRUE(t.c_cflag & CLOCAL);
  EXPECT_FALSE(t.c_cflag & HUPCL);
  EXPECT_FALSE(t.c_lflag & (ECHO | ICANON | ISIG));
  EXPECT_FALSE(t.c_iflag & (ICRNL | IXON | ISTRIP));
  EXPECT_FALSE(t.c_iflag & PARMRK);  // a pty damages nothing: nothing to mark
  EXPECT_FALSE(t.c_oflag & OPOST);
  EXPECT_EQ(d->Format(), (qv::LineFormat{2400, 8, 'N', 2}));
}

TEST_F(SerialDeviceTest, SetFormatSetsTheRate) {
  struct Case {
    qv::LineFormat format;
    bool set;
    speed_t speed;
  } cases[] = {
      {{300, 8, 'N', 1}, true, B300},
      {{9600, 8, 'N', 2}, true, B9600},
      {{115200, 8, 'N', 1}, true, B115200},
      {{14400, 8, 'N', 1}, false, B4800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format.rate);
    Preset(B4800, CS8);
    auto d = Open();
    EXPECT_EQ(d->SetFormat(c.format), c.set);
    termios t = Settings();
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.set && c.format.stop_bits == 2);
    if (!c.set) {
      EXPECT_NE(d->failure().find("14400"), std::string::npos) << d->failure();
    }
  }
}

TEST_F(SerialDeviceTest, EveryByteValuePassesBothWays) {
  auto d = Open();
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  all += Bytes("\xFF\xFF\x00\xFF");  // what the system's marks are made of
  ASSERT_EQ(write(modem_, all.data(), all.size()), ssize_t(all.size()));
  EXPECT_EQ(ReadAll(*d, all.size()), all);
  EXPECT_TRUE(d->errors().empty());
  for (char c : all) ASSERT_TRUE(d->Transmit(static_cast<uint8_t>(c)));
  EXPECT_EQ(linetest::ReadFdUntil(modem_, all.substr(all.size() - 8)), all);
}

// The marks a serial driver writes for damaged characters, read from a pipe.
TEST(SerialMarksTest, DamagedCharactersAndBreaksAreErrors) {
  struct Case {
    std::string raw;
    bool parity;
    std::string bytes;
    std::vector<std::pair<uint32_t, uint8_t>> errors;
  } cases[] = {
      {Bytes("ab\xFF\x00"
             "cd"),
       false,
       "abcd",
       {{2, qv::kFramingError}}},
      {Bytes("\xFF\x00"
             "c"),
       true,
       "c",
       {{0, qv::kParityError}}},
      {Bytes("x\xFF\x00\x00y"), false, Bytes("x\0y"), {{1, qv::kBreakSeen | qv::kFramingError}}},
      {Bytes("\xFF\xFF\xFF\x00z\xFF\xFF"), false, "\xFFz\xFF", {{1, qv::kFramingError}}},
  };
  for (const Case& c : cases) {
    for (size_t cut = 0; cut <= c.raw.size(); ++cut) {  // wherever a read ends
      SCOPED_TRACE(cut);
      int p[2];
      ASSERT_EQ(pipe2(p, O_NONBLOCK), 0);
      termios found{};
      if (c.parity) found.c_cflag |= PARENB;
      qv::SerialDevice d(p[0], found, "pipe");
      std::string got;
      std::vector<std::pair<uint32_t, uint8_t>> errors;
      for (const std::string& part : {c.raw.substr(0, cut), c.raw.substr(cut)}) {
        ASSERT_EQ(write(p[1], part.data(), part.size()), ssize_t(part.size()));
        uint8_t buf[64];
        long n = d.Receive(buf, sizeof buf);
        for (const qv::WireError& e : d.errors())
          errors.push_back({static_cast<uint32_t>(got.size() + e.at), e.bits});
        if (n > 0) got.append(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
      }
      EXPECT_EQ(got, c.bytes);
      EXPECT_EQ(errors, c.errors);
      close(p[1]);
    }
  }
}

TEST_F(SerialDeviceTest, ReleasePutsTheLineDisciplineBackWithoutHangingUp) {
  Preset(B1200, CS8);
  const termios before = Settings();
  auto d = Open();
  ASSERT_TRUE(d->SetFormat({9600, 8, 'N', 1}));
  d->Release();
  termios t = Settings();
  EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));  // the line stays at the rate it was given
  EXPECT_FALSE(t.c_cflag & HUPCL);             // closing does not drop DTR
  EXPECT_EQ(t.c_lflag, before.c_lflag);
  EXPECT_EQ(t.c_iflag, before.c_iflag);
  EXPECT_EQ(t.c_oflag, before.c_oflag);
  EXPECT_EQ(d->Fd(), -1);
  // Another program can have it.
  int other = open(device_.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(other, 0);
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
}

TEST_F(SerialDeviceTest, HangUpEndsTheLine) {
  auto d = Open();
  ASSERT_EQ(write(modem_, "NO CARRIER", 10), 10);
  EXPECT_EQ(ReadAll(*d, 10), "NO CARRIER");
  close(modem_);
  modem_ = -1;
  uint8_t buf[8];
  EXPECT_EQ(d->Receive(buf, sizeof buf), -1);
  EXPECT_EQ(d->Fd(), -1);
}

TEST_F(SerialDeviceTest, RefusedDevicesSayWhy) {
  int holder = open(device_.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  struct Case {
    std::string device;
    std::string error;
  } cases[] = {
      {"/dev/no-such-tty",
       "Cannot open serial device /dev/no-such-tty for line \"serial:/dev/no-such-tty\": No such "
       "file or directory."},
      {"/dev/null",
       "Serial device /dev/null for line \"serial:/dev/null\" is not a terminal device: "
       "Inappropriate ioctl for device."},
      {device_, "Serial device " + device_ + " for line \"serial:" + device_ +
                    "\" is held by another program."},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(qv::OpenSerialDevice(c.device, "serial:" + c.device, &error), nullptr) << c.device;
    EXPECT_EQ(error, c.error);
  }
  close(holder);
  EXPECT_TRUE(Open());
}

// A UUCP lock file names the process that holds the device; a stale one
// (its process gone) does not stop the open.
TEST_F(SerialDeviceTest, LockFileOfALiveProcessHoldsTheDevice) {
  if (access("/run/lock", W_OK) != 0) GTEST_SKIP() << "no writable /run/lock";
  // The device under a name of this test's own, so that no other lock matters.
  const std::string name = "qvtest-tty-" + std::to_string(getpid());
  const std::string link = "/tmp/" + name, lock = "/run/lock/LCK.." + name;
  ASSERT_EQ(symlink(device_.c_str(), link.c_str()), 0);
  struct Case {
    pid_t holder;
    bool held;
  } cases[] = {{getppid(), true}, {999999, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holder);
    FILE* f = std::fopen(lock.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "%10d\n", static_cast<int>(c.holder));
    std::fclose(f);
    std::string error;
    auto d = qv::OpenSerialDevice(link, "serial:" + link, &error);
    EXPECT_EQ(d == nullptr, c.held) << error;
    if (c.held) {
      EXPECT_EQ(error, "Serial device " + link + " for line \"serial:" + link +
                           "\" is held by another program (process " + std::to_string(c.holder) +
                           ").");
    }
  }
  unlink(lock.c_str());
  unlink(link.c_str());
}

}  // namespace
