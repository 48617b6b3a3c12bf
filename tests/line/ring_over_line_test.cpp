// The receive ring fed by a real transport: what the peer sends reaches
// Async_Receive in order, and its end is seen once everything is read.
#include <gtest/gtest.h>

#include <string>

#include "line/line.h"
#include "line_test_util.h"
#include "serial/async.h"

namespace {

TEST(RingOverLineTest, PeerTextThenClosed) {
  qv::Async_Init();
  std::string error;
  auto line = qv::OpenLine(
      "exec:i=0; while [ $i -lt 300 ]; do printf 'Sector  : %d\\n' $i; "
      "i=$((i+1)); done",
      0, &error);
  ASSERT_TRUE(line) << error;
  ASSERT_EQ(qv::Async_OpenLine(0, std::move(line), 100), 1);
  std::string got;
  while (!qv::Async_LineClosed(0)) {
    char c;
    int16_t r = qv::Async_Receive(0, &c);
    if (r == 1) {
      got += c;
    } else if (r == 0 && !qv::Async_LineClosed(0)) {
      ASSERT_TRUE(linetest::WaitReadable(qv::Async_WaitFd(0))) << "no event for 5 s";
    } else {
      ASSERT_EQ(r, 0) << "damaged or overflowed entry";
    }
  }
  std::string want;
  for (int i = 0; i < 300; ++i) want += "Sector  : " + std::to_string(i) + "\r\n";
  EXPECT_EQ(got, want);
  EXPECT_EQ(qv::Async[0].Buffer_Overflow, 0);
  EXPECT_EQ(qv::Async_WaitFd(0), -1);
  qv::Async_Close(0);
}

}  // namespace
