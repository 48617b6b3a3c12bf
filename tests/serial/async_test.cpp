#include "serial/async.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_line.h"

namespace {

using qv::Async;
using qv::Async_Close;
using qv::Async_Putback;
using qv::Async_Receive;
using qv::Async_Store;

struct Received {
  int16_t result;
  char ch;
};

class AsyncRingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::Async_Init();
    line_ = qvtest::InstallScriptedLine(100);
    line_->KeepOpen(true);
  }
  void TearDown() override { qv::Async_Init(); }

  void StoreGood(char c) { Async_Store(0, 0x0100 | static_cast<uint8_t>(c)); }
  Received Next() {
    Received r{0, 'x'};
    r.result = Async_Receive(0, &r.ch);
    return r;
  }
  // Everything waiting, as characters; stops at the first empty receive.
  std::vector<Received> Drain() {
    std::vector<Received> all;
    for (Received r = Next(); r.result != 0; r = Next()) all.push_back(r);
    return all;
  }

  qvtest::ScriptedLine* line_ = nullptr;
};

TEST_F(AsyncRingTest, FullMinimumRingLosesTwoOldestAndReadsMarkFirst) {
  ASSERT_EQ(Async[0].Buffer_Size, 100);
  for (int i = 0; i < 100; ++i) StoreGood(static_cast<char>(i));
  EXPECT_EQ(Async[0].Buffer_Overflow, 1);
  std::vector<Received> got = Drain();
  ASSERT_EQ(got.size(), 99u);
  EXPECT_EQ(got[0].result, 0xFF);
  EXPECT_EQ(static_cast<uint8_t>(got[0].ch), 0xFF);
  for (int i = 1; i < 99; ++i) {
    EXPECT_EQ(got[i].result, 1) << i;
    EXPECT_EQ(got[i].ch, static_cast<char>(i + 1)) << i;
  }
  EXPECT_EQ(Async[0].Buffer_Used, 0);
  EXPECT_EQ(Async[0].MaxBufferUsed, 99);
}

TEST_F(AsyncRingTest, KeepsWorkingAfterAnOverflow) {
  for (int i = 0; i < 250; ++i) StoreGood('a' + i % 26);
  Drain();
  StoreGood('X');
  StoreGood('Y');
  std::vector<Received> got = Drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].ch, 'X');
  EXPECT_EQ(got[1].ch, 'Y');
  EXPECT_EQ(Next().result, 0);
}

TEST_F(AsyncRingTest, ReceiveResultFollowsLineStatus) {
  struct Case {
    uint8_t status;
    int16_t result;
  } cases[] = {
      {0x01, 1},     // data ready
      {0x61, 1},     // data ready, transmitter empty
      {0x03, 0x03},  // overrun
      {0x05, 0x05},  // parity
      {0x09, 0x09},  // framing
      {0x11, 0x11},  // break
      {0x08, 0x09},  // framing without data ready still reads as damaged
      {0x1F, 0x1F},
  };
  for (const Case& c : cases) {
    Async_Store(0, static_cast<uint16_t>(c.status << 8 | 'Q'));
    Received r = Next();
    EXPECT_EQ(r.result, c.result) << "status " << int(c.status);
    EXPECT_EQ(r.ch, 'Q') << "status " << int(c.status);
  }
}

TEST_F(AsyncRingTest, EmptyRingGivesZeroAndNul) {
  Received r = Next();
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.ch, 0);
}

TEST_F(AsyncRingTest, PutbackIsReadFirst) {
  StoreGood('b');
  StoreGood('c');
  EXPECT_EQ(Next().ch, 'b');
  Async_Putback(0, 'b');
  Async_Putback(0, 'a');
  std::vector<Received> got = Drain();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(std::string({got[0].ch, got[1].ch, got[2].ch}), "abc");
  for (const Received& r : got) EXPECT_EQ(r.result, 1);
}

TEST_F(AsyncRingTest, PutbackOnEmptyRingAtWrapPoint) {
  // Tail at entry 0: putting back wraps it to the last entry.
  EXPECT_EQ(Async[0].Buffer_Tail, Async[0].BufferStart);
  Async_Putback(0, '\xFF');
  Received r = Next();
  EXPECT_EQ(r.result, 1);  // a put-back 0xFF is a character, not the overflow mark
  EXPECT_EQ(static_cast<uint8_t>(r.ch), 0xFF);
  EXPECT_EQ(Next().result, 0);
}

TEST_F(AsyncRingTest, PutbackOnFullRingDropsNewest) {
  for (int i = 0; i < 99; ++i) StoreGood(static_cast<char>('0' + i % 10));
  ASSERT_EQ(Async[0].Buffer_Used, 99);
  Async_Putback(0, 'P');
  std::vector<Received> got = Drain();
  ASSERT_EQ(got.size(), 99u);
  EXPECT_EQ(got[0].ch, 'P');
  EXPECT_EQ(got[1].ch, '0');
  EXPECT_EQ(got[98].ch, static_cast<char>('0' + 97 % 10));  // the 99th stored is gone
}

TEST_F(AsyncRingTest, PumpNeverOverflowsTheRing) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += static_cast<char>('A' + i % 26);
  line_->Give(text);
  std::string got;
  for (Received r = Next(); r.result != 0; r = Next()) {
    ASSERT_EQ(r.result, 1);
    got += r.ch;
  }
  EXPECT_EQ(got, text);
  EXPECT_EQ(Async[0].Buffer_Overflow, 0);
}

TEST_F(AsyncRingTest, ClosedPeerIsReportedAfterTheLastByte) {
  line_->Give("ok");
  line_->KeepOpen(false);
  EXPECT_FALSE(qv::Async_LineClosed(0));
  EXPECT_EQ(Next().ch, 'o');
  EXPECT_EQ(Next().ch, 'k');
  EXPECT_EQ(Next().result, 0);
  EXPECT_TRUE(qv::Async_LineClosed(0));
  EXPECT_EQ(qv::Async_Send(0, 'x'), -1);
  EXPECT_EQ(qv::Async_WaitFd(0), -1);
}

TEST(AsyncPortTest, RingSizeLimits) {
  qv::Async_Init();
  struct Case {
    uint16_t asked;
    int16_t opened;
    uint16_t size;
  } cases[] = {{2, 1, 100},       {100, 1, 100}, {101, 1, 101}, {32000, 1, 32000},
               {32766, 1, 32766}, {32767, 0, 0}, {65535, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(qv::Async_OpenLine(1, std::make_unique<qvtest::ScriptedLine>(), c.asked), c.opened)
        << c.asked;
    EXPECT_EQ(Async[1].Buffer_Size, c.size) << c.asked;
    Async_Close(1);
  }
}

TEST(AsyncPortTest, BadPortsAndClosedPortsAreHarmless) {
  qv::Async_Init();
  char ch = 'x';
  for (int16_t port : {-1, 4, 100}) {
    EXPECT_EQ(qv::Async_OpenLine(port, std::make_unique<qvtest::ScriptedLine>(), 100), 0);
    Async_Store(port, 0x0141);
    Async_Putback(port, 'a');
    EXPECT_EQ(Async_Receive(port, &ch), 0);
    EXPECT_EQ(qv::Async_Send(port, 'a'), -1);
    Async_Close(port);
  }
  // A closed port: nothing stored, nothing received, closing again does nothing.
  Async_Store(2, 0x0141);
  Async_Putback(2, 'a');
  EXPECT_EQ(Async_Receive(2, &ch), 0);
  Async_Close(2);
  Async_Close(2);
  EXPECT_EQ(Async[2].Open_Flag, 0);
  EXPECT_TRUE(qv::Async_LineClosed(2));
}

}  // namespace
