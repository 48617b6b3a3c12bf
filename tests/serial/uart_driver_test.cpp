// The driver against the UART and interrupt-controller models: opening
// programs the registers, the interrupt handler fills the ring, sending by
// polling and by interrupt, the closes, all on the test clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_wire.h"
#include "machine/pic.h"
#include "machine/port_io.h"
#include "platform/clock.h"
#include "serial/async.h"

namespace qvtest {
namespace {

using qv::Async;
using qv::inportb;
using qv::outportb;

constexpr uint16_t kCom1 = 0x3F8;
const qv::LineFormat kFound{9600, 7, 'E', 1};  // as another program left the line

struct Received {
  int16_t result;
  char ch;
};

class UartDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::SetClock(&clock_);
    qv::ResetMachine();
    qv::Async_Init();
  }
  void TearDown() override {
    qv::Async_Init();
    qv::ResetMachine();
    qv::SetClock(nullptr);
  }
  FakeWire& Install(qv::UartKind kind = qv::UartKind::k16550, int irq = 4) {
    auto wire = std::make_unique<FakeWire>(&log_, kFound);
    FakeWire* w = wire.get();
    qv::InstallUart(kCom1, irq, kind, std::move(wire));
    return *w;
  }
  // Opens COM1 at 2400 8N1 with a receive ring of `entries`.
  void Open(uint16_t entries = 1000, uint16_t send_bytes = 0) {
    ASSERT_EQ(qv::Async_Open(0, 2400, 'N', 8, 1, entries, send_bytes), 1);
  }
  Received Next() {
    Received r{0, 'x'};
    r.result = qv::Async_Receive(0, &r.ch);
    return r;
  }
  std::vector<Received> Drain() {
    std::vector<Received> all;
    for (Received r = Next(); r.result != 0; r = Next()) all.push_back(r);
    return all;
  }
  // The divisor latch as the UART holds it.
  int Divisor() {
    const uint8_t lcr = inportb(kCom1 + 3);
    outportb(kCom1 + 3, lcr | 0x80);
    const int d = inportb(kCom1) | inportb(kCom1 + 1) << 8;
    outportb(kCom1 + 3, lcr);
    return d;
  }

  qv::TestClock clock_;
  WireLog log_;
};

TEST_F(UartDriverTest, OpenProgramsRateAndFormat) {
  struct Case {
    uint16_t rate;
    char parity;
    int16_t bits, stop;
    int16_t opened;
    int divisor;
    uint8_t lcr;
    qv::LineFormat line;
  } cases[] = {
      {2400, 'N', 8, 1, 1, 48, 0x03, {2400, 8, 'N', 1}},
      {11, 'N', 8, 1, 1, 1, 0x03, {115200, 8, 'N', 1}},
      {300, 'e', 7, 1, 1, 384, 0x1A, {300, 7, 'E', 1}},
      {110, 'O', 8, 2, 1, 1047, 0x0F, {110, 8, 'O', 2}},
      {57600, 'x', 9, 1, 1, 2, 0x03, {57600, 8, 'N', 1}},  // 9 bits: eight; 'x': none
      {19200, 'N', 4, 2, 1, 6, 0x07, {19200, 8, 'N', 2}},
      {14400, 'N', 8, 1, 0, 12, 0x1A, {}},  // not in the table: the UART keeps what it had
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    log_ = {};
    Install();
    EXPECT_EQ(qv::Async_Open(0, c.rate, c.parity, c.bits, c.stop, 100, 0), c.opened);
    EXPECT_EQ(Async[0].Open_Flag, c.opened);
    EXPECT_EQ(Divisor(), c.divisor);
    EXPECT_EQ(inportb(kCom1 + 3), c.lcr);
    if (c.opened) {
      ASSERT_EQ(log_.formats.size(), 1u);
      EXPECT_EQ(log_.formats[0], c.line);
      EXPECT_EQ(inportb(kCom1 + 4), 0x0B);
    } else {
      EXPECT_TRUE(log_.formats.empty());
    }
    qv::Async_Init();
  }
}

TEST_F(UartDriverTest, FifoFoundOnlyOnThe16550AndInterruptEnableFollowsTheSendRing) {
  struct Case {
    qv::UartKind kind;
    uint16_t send_bytes;
    uint8_t iir_fifo_bits;
    uint8_t ier;
  } cases[] = {
      {qv::UartKind::k8250, 0, 0x00, 5},    {qv::UartKind::k16450, 0, 0x00, 5},
      {qv::UartKind::k16550, 0, 0xC0, 5},   {qv::UartKind::k16450, 512, 0x00, 7},
      {qv::UartKind::k16550, 512, 0xC0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind) * 1000 + c.send_bytes);
    Install(c.kind);
    Open(100, c.send_bytes);
    EXPECT_EQ(inportb(kCom1 + 2) & 0xC0, c.iir_fifo_bits);
    EXPECT_EQ(Async[0].ier, c.ier);
    EXPECT_EQ(inportb(kCom1 + 1), c.ier);
    EXPECT_EQ(Async[0].sendints, c.send_bytes ? 1 : 0);
    qv::Async_Init();
  }
}

TEST_F(UartDriverTest, OpenFailsWithoutAUartAndAbovePortThree) {
  EXPECT_EQ(qv::Async_Open(0, 2400, 'N', 8, 1, 100, 0), 0);  // nothing at 0x3F8
  Install();
  EXPECT_EQ(qv::Async_Open(1, 2400, 'N', 8, 1, 100, 0), 0);  // nor at 0x2F8
  EXPECT_EQ(qv::Async_Open(4, 2400, 'N', 8, 1, 100, 0), 0);
  EXPECT_EQ(qv::Async_Open(0, 2400, 'N', 8, 1, 32767, 0), 0);
  EXPECT_EQ(qv::Async_Open(0, 2400, 'N', 8, 1, 100, 65535), 0);
  EXPECT_EQ(qv::Async_Open(0, 2400, 'N', 8, 1, 32766, 65534), 1);
  EXPECT_EQ(Async[0].Buffer_Size, 32766);
}

TEST_F(UartDriverTest, InterruptsBringCharactersWithTheirStatus) {
  for (qv::UartKind kind : {qv::UartKind::k8250, qv::UartKind::k16450, qv::UartKind::k16550}) {
    SCOPED_TRACE(static_cast<int>(kind));
    FakeWire& wire = Install(kind);
    Open();
    wire.Give("abcdefgh", {{1, qv::kFramingError},
                           {3, qv::kParityError},
                           {4, qv::kBreakSeen | qv::kFramingError},
                           {6, qv::kOverrunError}});
    qv::ServiceMachine();
    const struct {
      int16_t result;
      char ch;
    } want[] = {{1, 'a'},    {0x69, 'b'}, {1, 'c'},    {0x65, 'd'},
                {0x79, 'e'}, {1, 'f'},    {0x63, 'g'}, {1, 'h'}};
    std::vector<Received> got = Drain();
    ASSERT_EQ(got.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
      EXPECT_EQ(got[i].ch, want[i].ch) << i;
      EXPECT_EQ(got[i].result, want[i].result) << i;
    }
    EXPECT_EQ(Async[0].Buffer_Overflow, 0);
    // The interrupt was ended: the next arrival interrupts again.
    wire.Give("ij");
    qv::ServiceMachine();
    got = Drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(std::string({got[0].ch, got[1].ch}), "ij");
    qv::Async_Init();
  }
}

TEST_F(UartDriverTest, FullMinimumRingKeepsTheNewestBehindTheOverflowMark) {
  FakeWire& wire = Install();
  Open(2);  // fewer than 100 entries become 100
  ASSERT_EQ(Async[0].Buffer_Size, 100);
  std::string text;
  for (int i = 0; i < 100; ++i) text += static_cast<char>(i);
  wire.Give(text);
  qv::ServiceMachine();
  EXPECT_EQ(Async[0].Buffer_Overflow, 1);
  std::vector<Received> got = Drain();
  ASSERT_EQ(got.size(), 99u);
  EXPECT_EQ(got[0].result, 0xFF);
  EXPECT_EQ(static_cast<uint8_t>(got[0].ch), 0xFF);
  for (int i = 1; i < 99; ++i) {
    EXPECT_EQ(got[i].result, 1) << i;
    EXPECT_EQ(got[i].ch, static_cast<char>(i + 1)) << i;
  }
  wire.Give("ok");  // reading goes on
  qv::ServiceMachine();
  got = Drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].ch, 'k');
}

TEST_F(UartDriverTest, PutbackComesFirstAsAGoodCharacter) {
  FakeWire& wire = Install();
  Open();
  wire.Give("xy", {{0, qv::kFramingError}});
  qv::ServiceMachine();
  EXPECT_EQ(Next().result, 0x69);
  qv::Async_Putback(0, 'P');
  std::vector<Received> got = Drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].ch, 'P');
  EXPECT_EQ(got[0].result, 1);
  EXPECT_EQ(got[1].ch, 'y');
}

TEST_F(UartDriverTest, ClosesAndTheirTraces) {
  struct Case {
    void (*close)(int16_t);
    uint8_t modem_control;
    bool masked;
    std::vector<std::pair<bool, bool>> modem_lines;  // set after opening
  } cases[] = {
      {qv::Async_Close, 0x00, true, {{false, false}}},  // DTR drops: the modem hangs up
      {qv::AsyncCloseX, 0x0B, false, {}},               // no port access: the call stays
  };
  for (const Case& c : cases) {
    log_ = {};
    Install();
    uint16_t offset0, segment0;
    qv::getvec(0x0C, &offset0, &segment0);
    Open();
    uint16_t offset, segment;
    qv::getvec(0x0C, &offset, &segment);
    EXPECT_NE(segment, segment0);
    EXPECT_EQ(inportb(qv::Pic::kMaskPort) & 0x10, 0);
    const size_t modem_calls = log_.modem.size();
    c.close(0);
    EXPECT_EQ(Async[0].Open_Flag, 0);
    EXPECT_EQ(Async[0].ier, 0);
    EXPECT_EQ(Async[0].BufferStart, nullptr);
    EXPECT_EQ(inportb(kCom1 + 4), c.modem_control);
    EXPECT_EQ((inportb(qv::Pic::kMaskPort) & 0x10) != 0, c.masked);
    EXPECT_EQ(std::vector(log_.modem.begin() + modem_calls, log_.modem.end()), c.modem_lines);
    qv::getvec(0x0C, &offset, &segment);
    EXPECT_EQ(offset, offset0);
    EXPECT_EQ(segment, segment0);
    // Closing a closed port does nothing.
    const uint8_t mask = inportb(qv::Pic::kMaskPort), mcr = inportb(kCom1 + 4);
    qv::Async_Close(0);
    qv::AsyncCloseX(0);
    EXPECT_EQ(inportb(qv::Pic::kMaskPort), mask);
    EXPECT_EQ(inportb(kCom1 + 4), mcr);
    EXPECT_EQ(log_.modem.size(), modem_calls + c.modem_lines.size());
  }
}

TEST_F(UartDriverTest, PolledSendingGivesUpAfterHalfASecond) {
  FakeWire& wire = Install(qv::UartKind::k16450);
  Open();
  EXPECT_EQ(qv::Async_Send(0, 'a'), 0);
  wire.Refuse(true);
  EXPECT_EQ(qv::Async_Send(0, 'b'), 0);  // the holding register takes it
  const int64_t start = clock_.NowMs();
  EXPECT_EQ(qv::Async_Send(0, 'c'), -1);  // and stays full
  const int64_t waited = clock_.NowMs() - start;
  EXPECT_GE(waited, 440);  // half a second counted in ticks of 55 ms
  EXPECT_LT(waited, 560);
  EXPECT_EQ(log_.sent, "a");
  wire.Refuse(false);
  EXPECT_EQ(qv::Async_Send(0, 'd'), 0);
  EXPECT_EQ(log_.sent, "abd");  // 'c' was lost
}

TEST_F(UartDriverTest, FullSendRingDropsTheOldestUnsentByte) {
  FakeWire& wire = Install();
  Open(100, 16);
  wire.Refuse(true);
  std::string sent = "0123456789ABCDEFG";  // the first goes to the UART, the rest wait
  std::vector<int16_t> results;
  std::vector<int64_t> waits;
  for (char c : sent) {
    const int64_t start = clock_.NowMs();
    results.push_back(qv::Async_Send(0, c));
    waits.push_back(clock_.NowMs() - start);
  }
  // Sixteen bytes fit: 14 at once, the 15th and 16th after half a second of
  // a full ring; the 17th finds it full and drops the oldest waiting ('1').
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(results[i], i < 16 ? 0 : -1) << i;
    EXPECT_EQ(waits[i] >= 440, i >= 15) << i << " waited " << waits[i];
  }
  EXPECT_EQ(Async[0].SBuffer_Used, 15);
  wire.Refuse(false);
  qv::ServiceMachine();  // the transmitter empties: interrupts drain the ring
  EXPECT_EQ(log_.sent, "023456789ABCDEFG");
  EXPECT_EQ(Async[0].SBuffer_Used, 0);
}

TEST_F(UartDriverTest, TakingOverKeepsRateAndFormat) {
  Install();
  const int divisor = Divisor();
  const uint8_t lcr = inportb(kCom1 + 3);
  ASSERT_EQ(qv::AsyncOpenX(0, 2400, 'N', 8, 1, 100, 0), 1);
  EXPECT_TRUE(log_.formats.empty());
  EXPECT_EQ(Divisor(), divisor);
  EXPECT_EQ(divisor, 12);
  EXPECT_EQ(inportb(kCom1 + 3), lcr);
  EXPECT_EQ(inportb(kCom1 + 4), 0x0B);
  EXPECT_TRUE(log_.modem.empty());  // DTR and RTS were up already
  // An open port is not closed first: a second take-over leaves it open.
  EXPECT_EQ(qv::AsyncOpenX(0, 2400, 'N', 8, 1, 100, 0), 1);
  EXPECT_EQ(Async[0].Open_Flag, 1);
}

TEST_F(UartDriverTest, ConfiguredInterruptLineServesEveryPort) {
  FakeWire& wire = Install(qv::UartKind::k16550, 5);
  qv::AsyncInitX(5);
  for (const qv::BufferDef& b : Async) EXPECT_EQ(b.Irq, 13);
  Open();
  EXPECT_EQ(inportb(qv::Pic::kMaskPort) & 0x20, 0);
  EXPECT_NE(inportb(qv::Pic::kMaskPort) & 0x10, 0);
  wire.Give("irq5");
  qv::ServiceMachine();
  EXPECT_EQ(Drain().size(), 4u);
}

TEST_F(UartDriverTest, UnpluggedDeviceClosesTheLineAfterItsLastCharacter) {
  FakeWire& wire = Install();
  Open();
  wire.Give("NO CARRIER");
  wire.Unplug();
  qv::ServiceMachine();
  EXPECT_FALSE(qv::Async_LineClosed(0));
  EXPECT_EQ(Drain().size(), 10u);
  qv::ServiceMachine();
  EXPECT_TRUE(qv::Async_LineClosed(0));
  const int64_t start = clock_.NowMs();
  qv::Async_Send(0, 'x');  // a port that answers nothing takes it at once
  EXPECT_EQ(clock_.NowMs(), start);
  EXPECT_EQ(qv::Async_WaitFd(0), -1);
}

// Resetting the blocks while a port is open lets the port go first: the
// vector no longer leads to a handler whose ring is freed.
TEST_F(UartDriverTest, InitReleasesAnOpenPort) {
  FakeWire& wire = Install();
  uint16_t offset0, segment0, offset, segment;
  qv::getvec(0x0C, &offset0, &segment0);
  Open();
  qv::Async_Init();
  qv::getvec(0x0C, &offset, &segment);
  EXPECT_EQ(offset, offset0);
  EXPECT_EQ(segment, segment0);
  EXPECT_EQ(Async[0].BufferStart, nullptr);
  EXPECT_EQ(inportb(kCom1 + 4), 0x0B);  // released without a port access
  wire.Give("late");
  qv::ServiceMachine();  // the BIOS's handler takes the interrupt
  Open();                // and the open clears the FIFO of what came meanwhile
  EXPECT_EQ(Drain().size(), 0u);
  wire.Give("next");
  qv::ServiceMachine();
  EXPECT_EQ(Drain().size(), 4u);
}

TEST_F(UartDriverTest, TickCounterRunsOnTheProgramsClock) {
  const uint32_t start = qv::GetSystemHundreths();
  clock_.Advance(1000);
  EXPECT_EQ(qv::DeltaTime(start), 100);  // 18 ticks (989 ms) read as 100 hundredths
  clock_.Advance(43);
  EXPECT_EQ(qv::DeltaTime(start), 100);  // the 19th tick comes at 1043.6 ms
  clock_.Advance(1);
  EXPECT_EQ(qv::DeltaTime(start), 105);
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

std::string tapped;
void Tap(const uint8_t* bytes, size_t n) {
  tapped.append(reinterpret_cast<const char*>(bytes), n);
}

// The receive tap (the shared session port) sees what the handler stored,
// in order, across the ring's end, whatever the program has read.
TEST_F(UartDriverTest, TheReceiveTapSeesWhatTheHandlerStored) {
  FakeWire& wire = Install();
  Open(100);
  tapped.clear();
  qv::SetReceiveTap(Tap);
  std::string all;
  for (int round = 0; round < 5; ++round) {  // 300 characters through 100 entries
    std::string text;
    for (int i = 0; i < 60; ++i) text += static_cast<char>('!' + (round * 60 + i) % 90);
    wire.Give(text);
    qv::ServiceMachine();
    all += text;
    Drain();
  }
  wire.Give(std::string("\xb3\xff", 2));
  qv::ServiceMachine();
  qv::SetReceiveTap(nullptr);
  EXPECT_EQ(all + "\xb3\xff", tapped);
  qv::Async_Init();
}

}  // namespace
}  // namespace qvtest
