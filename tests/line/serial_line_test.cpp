// serial: lines on a pseudo-terminal pair; the master stands in for the modem.
#include "line/serial_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "line/line.h"
#include "line_test_util.h"

namespace {

using linetest::ReadFdUntil;
using linetest::ReadLineUntil;

class SerialLineTest : public ::testing::Test {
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
  std::unique_ptr<qv::Line> Open(const std::string& suffix, int32_t baud) {
    std::string error;
    auto line = qv::OpenLine("serial:" + device_ + suffix, baud, &error);
    EXPECT_TRUE(line) << error;
    return line;
  }
  termios Settings() {
    termios t{};
    EXPECT_EQ(tcgetattr(modem_, &t), 0);  // a pty master reports its slave's settings
    return t;
  }
  // Gives the device settings as another program might have left them.
  void Preset(speed_t speed, tcflag_t format) {
    termios t = Settings();
    t.c_cflag = (t.c_cflag & ~(CSIZE | PARENB | CSTOPB)) | format | HUPCL;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    ASSERT_EQ(tcsetattr(modem_, TCSANOW, &t), 0);
  }

  int modem_ = -1;
  std::string device_;
};

TEST_F(SerialLineTest, RawEightNoneOneAtTheRate) {
  Preset(B2400, CS8 | CSTOPB);
  auto line = Open("", 9600);
  ASSERT_TRUE(line);
  termios t = Settings();
  EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
  EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));
  EXPECT_TRUE(t.c_cflag & CLOCAL);
  EXPECT_FALSE(t.c_cflag & HUPCL);
  EXPECT_FALSE(t.c_lflag & (ECHO | ICANON | ISIG));
  EXPECT_FALSE(t.c_iflag & (ICRNL | IXON | ISTRIP));
  EXPECT_FALSE(t.c_oflag & OPOST);
}

TEST_F(SerialLineTest, RateZeroKeepsTheDevicesRateAndFormat) {
  Preset(B2400, CS8 | CSTOPB);  // a pty always keeps 8 bits without parity
  auto line = Open("", 0);
  ASSERT_TRUE(line);
  termios t = Settings();
  EXPECT_EQ(cfgetospeed(&t), speed_t(B2400));
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_FALSE(t.c_cflag & HUPCL);
  EXPECT_FALSE(t.c_lflag & (ECHO | ICANON));
}

TEST_F(SerialLineTest, RateInTheAddressWinsOverTheConfiguredOne) {
  struct Case {
    std::string suffix;
    int32_t baud;
    speed_t speed;
  } cases[] = {{"?baud=19200", 2400, B19200}, {"", 11, B115200}, {"?baud=0", 1200, B4800}};
  for (const Case& c : cases) {
    Preset(B4800, CS8);
    auto line = Open(c.suffix, c.baud);
    ASSERT_TRUE(line);
    termios t = Settings();
    EXPECT_EQ(cfgetospeed(&t), c.speed) << c.suffix << " " << c.baud;
  }
}

TEST_F(SerialLineTest, BytesPassUnchangedBothWays) {
  auto line = Open("?baud=2400", 0);
  ASSERT_TRUE(line);
  const std::string from_modem = "CONNECT 2400\r\n\x1b[1;33m\xB3\x03\x11\x13\x7F";
  ASSERT_EQ(write(modem_, from_modem.data(), from_modem.size()), ssize_t(from_modem.size()));
  EXPECT_EQ(ReadLineUntil(*line, from_modem).text, from_modem);
  const std::string to_modem = "ATDT5551234\r\n\xFF";
  ASSERT_TRUE(line->Write(reinterpret_cast<const uint8_t*>(to_modem.data()), to_modem.size()));
  EXPECT_EQ(ReadFdUntil(modem_, "\xFF"), to_modem);
  uint8_t buf[8];
  EXPECT_EQ(line->Read(buf, sizeof buf), 0);  // nothing waiting is not the end
}

TEST_F(SerialLineTest, ReleaseLeavesHangUpOnCloseOff) {
  auto line = Open("", 0);
  ASSERT_TRUE(line);
  Preset(B9600, CS8);  // someone turned HUPCL back on
  ASSERT_TRUE(Settings().c_cflag & HUPCL);
  line->Release();
  EXPECT_FALSE(Settings().c_cflag & HUPCL);
  EXPECT_EQ(line->Fd(), -1);
  uint8_t b = 'x';
  EXPECT_FALSE(line->Write(&b, 1));
}

TEST_F(SerialLineTest, DeviceGoneEndsTheStream) {
  auto line = Open("", 0);
  ASSERT_TRUE(line);
  ASSERT_EQ(write(modem_, "NO CARRIER", 10), 10);
  EXPECT_EQ(ReadLineUntil(*line, "NO CARRIER").text, "NO CARRIER");
  close(modem_);
  modem_ = -1;
  EXPECT_TRUE(ReadLineUntil(*line, "").ended);
  uint8_t buf[8];
  EXPECT_EQ(line->Read(buf, sizeof buf), -1);
}

TEST(SerialOpenTest, ErrorsNameTheDeviceAndReason) {
  struct Case {
    std::string address;
    int32_t baud;
    std::string error;
  } cases[] = {
      {"serial:/dev/no-such-tty", 2400,
       "Cannot open serial device /dev/no-such-tty for line \"serial:/dev/no-such-tty\": No "
       "such file or directory."},
      {"serial:/dev/null", 0,
       "Serial device /dev/null for line \"serial:/dev/null\" is not a terminal device: "
       "Inappropriate ioctl for device."},
      {"serial:/dev/null", 14400, "Unsupported baud rate 14400 for line \"serial:/dev/null\"."},
      {"serial:/dev/null?baud=14400", 2400,
       "Unsupported baud rate 14400 for line \"serial:/dev/null?baud=14400\"."},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(qv::OpenLine(c.address, c.baud, &error), nullptr) << c.address;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
