// The driver on a real serial device: a pseudo-terminal whose master side
// stands in for the modem, at the highest rate the driver programs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "line/serial_line.h"
#include "machine/port_io.h"
#include "serial/async.h"

namespace {

class PtyStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::ResetMachine();
    qv::Async_Init();
    modem_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(modem_, 0);
    ASSERT_EQ(grantpt(modem_), 0);
    ASSERT_EQ(unlockpt(modem_), 0);
    device_ = ptsname(modem_);
    std::string error;
    auto wire = qv::OpenSerialDevice(device_, "serial:" + device_, &error);
    ASSERT_TRUE(wire) << error;
    qv::InstallUart(0x3F8, 4, qv::UartKind::k16550, std::move(wire));
  }
  void TearDown() override {
    qv::Async_ReleaseLine(0);
    qv::ResetMachine();
    if (modem_ >= 0) close(modem_);
  }

  int modem_ = -1;
  std::string device_;
};

TEST_F(PtyStreamTest, TenMegabytesArriveWholeAndInOrder) {
  ASSERT_EQ(qv::Async_Open(0, 11, 'N', 8, 1, 32000, 0), 1);
  termios t{};
  ASSERT_EQ(tcgetattr(modem_, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), speed_t(B115200));
  // Every byte value, 0xFF among them, in an order that does not repeat.
  std::string sent(10u << 20, '\0');
  uint32_t x = 12345;
  for (char& c : sent) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  std::thread modem([&] {
    for (size_t at = 0; at < sent.size();) {
      ssize_t n = write(modem_, sent.data() + at, std::min<size_t>(65536, sent.size() - at));
      if (n <= 0) return;
      at += static_cast<size_t>(n);
    }
  });
  std::string got;
  got.reserve(sent.size());
  int damaged = 0;
  while (got.size() < sent.size()) {
    char c;
    const int16_t r = qv::Async_Receive(0, &c);
    if (r == 0) {
      pollfd p{qv::Async_WaitFd(0), POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) break;  // nothing for 5 s: the test fails below
      continue;
    }
    damaged += r != 1;
    got += c;
  }
  modem.join();
  EXPECT_EQ(damaged, 0);
  EXPECT_EQ(qv::Async[0].Buffer_Overflow, 0);
  ASSERT_EQ(got.size(), sent.size());
  EXPECT_TRUE(got == sent) << "first difference at "
                           << std::mismatch(got.begin(), got.end(), sent.begin()).first -
                                  got.begin();
}

TEST_F(PtyStreamTest, KeysReachTheModemAndTheLineStaysAfterRelease) {
  ASSERT_EQ(qv::AsyncOpenX(0, 2400, 'N', 8, 1, 32000, 0), 1);
  for (char c : std::string("ATZ\r")) ASSERT_EQ(qv::Async_Send(0, c), 0);
  char buf[16];
  pollfd p{modem_, POLLIN, 0};
  ASSERT_GT(poll(&p, 1, 5000), 0);
  ASSERT_EQ(read(modem_, buf, sizeof buf), 4);
  EXPECT_EQ(std::string(buf, 4), "ATZ\r");
  qv::Async_ReleaseLine(0);
  // The modem side still has a line: what it sends waits for the next program.
  EXPECT_EQ(write(modem_, "ok", 2), 2);
  termios t{};
  ASSERT_EQ(tcgetattr(modem_, &t), 0);
  EXPECT_FALSE(t.c_cflag & HUPCL);
}

}  // namespace
