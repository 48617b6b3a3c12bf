// The modem set-up at start-up, on a UART model: the configured rate
// programmed, or at rate 0 the line as found; the error screen for a port
// that does not open and for a rate the device refuses.
#include "app/init_modem.h"

#include <gtest/gtest.h>

#include <string>

#include "database/config.h"
#include "fake_wire.h"
#include "machine/port_io.h"
#include "platform/headless_console.h"
#include "serial/async.h"
#include "session/primitives.h"
#include "support/fixture.h"

namespace qvtest {
namespace {

const qv::LineFormat kFound{4800, 7, 'E', 1};

class InitModemTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    qv::Async_Init();
    qv::ResetMachine();
    qv::Port = 1;
    qv::SetConsole(&screen_);
  }
  void TearDown() override {
    qv::Async_Init();
    qv::ResetMachine();
    SessionTest::TearDown();
  }
  FakeWire& Install(int irq = 3) {
    auto wire = std::make_unique<FakeWire>(&log_, kFound);
    FakeWire* w = wire.get();
    qv::InstallUart(0x2F8, irq, qv::UartKind::k16550, std::move(wire));
    return *w;
  }
  std::string Screen() { return screen_.model().ScreenText(); }
  WireLog log_;
  qv::HeadlessConsole screen_;
};

TEST_F(InitModemTest, OpensAtTheRateOrAsFound) {
  struct Case {
    uint16_t rate;
    std::vector<qv::LineFormat> formats;
    uint8_t lcr;
  } cases[] = {
      {2400, {{2400, 8, 'N', 1}}, 0x03},
      {11, {{115200, 8, 'N', 1}}, 0x03},
      {0, {}, 0x1A},  // seven bits, even parity, as another program left it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    log_ = {};
    Install();
    ASSERT_TRUE(qv::InitModem(c.rate)) << Screen();
    EXPECT_EQ(log_.formats, c.formats);
    EXPECT_EQ(qv::inportb(0x2F8 + 3), c.lcr);
    EXPECT_EQ(qv::Async[1].Open_Flag, 1);
    EXPECT_EQ(qv::Async[1].Buffer_Size, qv::CommLength / 2);
    EXPECT_EQ(qv::Async[1].sendints, 0);  // keys go out by polling
    EXPECT_EQ(qv::inportb(0x2F8 + 4), 0x0B);
    // The warning that stays only when opening hangs is cleared.
    EXPECT_EQ(Screen().find("You should not see this message"), std::string::npos);
    qv::Async_ReleaseLine(1);
  }
}

TEST_F(InitModemTest, ErrorScreens) {
  struct Case {
    bool uart;
    bool refuse;
    uint16_t rate;
    std::string says;
  } cases[] = {
      {false, false, 2400, "This may be caused by a lack of memory for the communication buffer."},
      {true, false, 14400, "The rate 14400 baud is not one the serial port can be set to."},
      {true, true, 57600, "Serial device /dev/fake refuses the rate 57600 baud."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    if (c.uart) Install().RefuseFormats(c.refuse);
    qv::Con().ClrScr();
    EXPECT_FALSE(qv::InitModem(c.rate));
    const std::string screen = Screen();
    EXPECT_NE(screen.find("Error opening COM2"), std::string::npos) << screen;
    EXPECT_NE(screen.find(c.says), std::string::npos) << screen;
    EXPECT_EQ(qv::Async[1].Open_Flag, 0);
    qv::ResetMachine();
  }
}

TEST_F(InitModemTest, ConfiguredInterruptLineAndRingSize) {
  qv::Irq = 5;
  qv::CommLength = 64000;
  FakeWire& wire = Install(5);
  ASSERT_TRUE(qv::InitModem(0));
  for (const qv::BufferDef& b : qv::Async) EXPECT_EQ(b.Irq, 13);
  EXPECT_EQ(qv::Async[1].Buffer_Size, 32000);
  wire.Give("CONNECT");
  qv::ServiceMachine();
  char c;
  EXPECT_EQ(qv::Async_Receive(1, &c), 1);
  EXPECT_EQ(c, 'C');
}

}  // namespace
}  // namespace qvtest
