#include "app/reconnect.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "database/config.h"
#include "database/datafile.h"
#include "database/files_fixture.h"
#include "database/line_addresses.h"
#include "serial/async.h"
#include "session/game_state.h"
#include "session/primitives.h"
#include "session/scrollback.h"

namespace qvtest {
namespace {

using namespace qv;

TEST(ReconnectPause, GrowsToAMinute) {
  const struct {
    int attempt, ms;
  } cases[] = {{1, 1000}, {2, 2000}, {3, 4000}, {6, 32000}, {7, 60000}, {1000, 60000}};
  for (const auto& c : cases) EXPECT_EQ(c.ms, ReconnectPauseMs(c.attempt)) << c.attempt;
}

// A loopback port that refuses until Listen() is called.
class LoopbackPort {
 public:
  LoopbackPort() {
    const int probe = Socket();
    sockaddr_in a = Address(0);
    bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    close(probe);
  }
  ~LoopbackPort() {
    if (listener_ >= 0) close(listener_);
  }
  void Listen() {
    listener_ = Socket();
    sockaddr_in a = Address(port_);
    ASSERT_EQ(0, bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a));
    ASSERT_EQ(0, listen(listener_, 1));
  }
  // What the program sent on the connection it made, once it is accepted.
  std::string Received() {
    const int peer = accept(listener_, nullptr, nullptr);
    if (peer < 0) return "(no connection)";
    std::string got;
    char buf[64];
    pollfd p{peer, POLLIN, 0};
    while (poll(&p, 1, 0) > 0) {
      const ssize_t n = read(peer, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, n);
    }
    close(peer);
    return got;
  }
  std::string Address() const { return "tcp://127.0.0.1:" + std::to_string(port_); }
  bool listening() const { return listener_ >= 0; }

 private:
  static int Socket() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    return s;
  }
  static sockaddr_in Address(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  int port_ = 0;
  int listener_ = -1;
};

// The test clock that sees the pauses between attempts (waits with nothing
// to wait on but the keyboard) and lets the port listen after some of them.
class PauseClock : public TestClock {
 public:
  void NothingToWaitFor(int ms) override {
    TestClock::NothingToWaitFor(ms);
    pauses.push_back(ms);
    if (port && static_cast<int>(pauses.size()) == listen_after) port->Listen();
    if (static_cast<int>(pauses.size()) == key_after) console->PushKeys("x");
  }
  std::vector<int> pauses;
  LoopbackPort* port = nullptr;
  int listen_after = 0;
  int key_after = 0;  // the player presses a key during that pause
  RecordingConsole* console = nullptr;
};

class ReconnectTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    MakeDatabase();
    std::strcpy(PathName, "./GAME1.QVN");
    std::strcpy(FileNames[0], "GAME1.QVN");
    ASSERT_TRUE(AllocateScrollBuffer());
    pauses_.port = &port_;
    pauses_.console = &console;
    SetClock(&pauses_);
    LineOverride = port_.Address();
    ICmdSent = 1;
    CurrSector = 42;
  }
  void TearDown() override {
    Async_Close(Port);
    LineOverride.clear();
    FilesTest::TearDown();
  }
  bool Said(const std::string& text) { return console.output().find(text) != std::string::npos; }

  LoopbackPort port_;
  PauseClock pauses_;
};

TEST_F(ReconnectTest, RetriesWithGrowingPausesUntilTheBbsAnswers) {
  pauses_.listen_after = 3;
  console.PushKeys("r");
  EXPECT_EQ(Reconnect::kConnected, OfferReconnect());
  EXPECT_EQ((std::vector<int>{1000, 2000, 4000}), pauses_.pauses);
  EXPECT_TRUE(Said("Connection to the BBS closed; any automation under way has stopped."));
  EXPECT_TRUE(Said("Trying again in 1 second; press a key to stop."));
  EXPECT_TRUE(Said("Trying again in 4 seconds; press a key to stop."));
  EXPECT_TRUE(Said("Connected again."));
  EXPECT_EQ("QVN 31 42 ", ReadFile("GAME1.QVN").substr(0, 10)) << "saved before asking";
  EXPECT_EQ(0, ICmdSent) << "the opening dialogue runs again at the first prompt";
  EXPECT_TRUE(Async[Port].Open_Flag);
  EXPECT_EQ("\r", port_.Received()) << "Enter wakes the BBS on the new connection";
}

TEST_F(ReconnectTest, AKeyStopsTheAttemptsAndAnyOtherKeyLeaves) {
  pauses_.key_after = 2;
  console.PushKeys("R");
  EXPECT_EQ(Reconnect::kDeclined, OfferReconnect());
  EXPECT_EQ((std::vector<int>{1000, 2000}), pauses_.pauses) << "the key ends the second pause";
  EXPECT_FALSE(console.KeyPressed()) << "and is taken";

  console.PushKeys("R\x1b");
  EXPECT_EQ(Reconnect::kDeclined, OfferReconnect()) << "ESC while connecting stops too";
  EXPECT_EQ(2u, pauses_.pauses.size());

  console.PushKeys("q");
  EXPECT_EQ(Reconnect::kDeclined, OfferReconnect());
  EXPECT_FALSE(Said("Connected again."));
  EXPECT_EQ("QVN 31 42 ", ReadFile("GAME1.QVN").substr(0, 10));
}

TEST_F(ReconnectTest, NotOfferedForOtherLines) {
  for (const char* address : {"exec:/bin/true", "serial:/dev/ttyS0"}) {
    LineOverride = address;
    EXPECT_EQ(Reconnect::kNotOffered, OfferReconnect()) << address;
  }
  EXPECT_EQ("", console.output());
}

}  // namespace
}  // namespace qvtest
