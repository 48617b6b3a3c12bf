// The session shared through the session port, through the main loop: keys
// from clients reach the game as the console's keys do, the program's own
// screens go to the client that asked, and the game's bytes to every client
// as they came, however slow one of them is.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "app/main_loop.h"
#include "app/shared_console.h"
#include "platform/headless_console.h"
#include "platform/secret.h"
#include "serial/async.h"
#include "session/primitives.h"
#include "session/scrollback.h"
#include "support/fixture.h"
#include "support/telnet_test_client.h"

namespace qvtest {
namespace {

using namespace qv;

constexpr int kWait = 5000;

class SharedSessionTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    MakeDatabase(1000);
    ASSERT_TRUE(AllocateScrollBuffer());
  }
  void TearDown() override {
    EndSharedSession();
    SessionTest::TearDown();
  }
  void Share(const std::string& password = "") {
    std::string error;
    ASSERT_TRUE(ShareSession("127.0.0.1:0", password.empty() ? "" : HashSecret(password), &error))
        << error;
    ASSERT_EQ(&Con(), SharedSession());
  }
  int PortNumber() { return SharedSessionPort()->BoundPort(); }
  void Serve() { SharedSessionPort()->Service(); }
  void ServeUntilJoined(size_t n) {
    for (int i = 0; i < 2000 && SharedSessionPort()->JoinedCount() < n; ++i) {
      Serve();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(n, SharedSessionPort()->JoinedCount());
  }
  // The console as the program has it: a screen model.
  void ShareAScreen() {
    SetConsole(&screen);
    Share();
    line->KeepOpen(true);
  }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  std::string Scrollback() const {
    std::string s;
    for (uint8_t b : ScrollBuffer)
      if (b != 0xFF) s.push_back(static_cast<char>(b));
    return s;
  }

  HeadlessConsole screen;
};

// A slash command typed at a client runs as if typed at the console; its
// listing shows on the console and goes to that client, not to the other.
TEST_F(SharedSessionTest, SlashCommandOutputGoesToTheClientThatTypedIt) {
  Share();
  line->KeepOpen(true);
  TelnetTestClient asks(PortNumber()), watches(PortNumber());
  ServeUntilJoined(2);
  asks.Send("/a");
  RunUntilIdle();
  const char* listing = "No warp to information for this sector";
  ASSERT_TRUE(asks.ReadUntil([&] { Serve(); }, listing, kWait)) << asks.data();
  EXPECT_NE(std::string::npos, console.output().find(listing));
  watches.ReadUntil([&] { Serve(); }, listing, 200);
  EXPECT_EQ(std::string::npos, watches.data().find(listing));
  // The bottom line comes with its place and the client's cursor kept.
  EXPECT_NE(std::string::npos, asks.data().find("\x1b"
                                                "7\x1b[25;1H"));
  EXPECT_EQ(line->sent().find('/'), std::string::npos) << "the command is not sent to the game";
}

// Keys from any client reach the game; what the game sends reaches every
// client exactly as sent (colours, CP437, 0xFF).
TEST_F(SharedSessionTest, KeysFromEveryClientReachTheGameAndItsBytesEveryClient) {
  Share();
  line->KeepOpen(true);
  TelnetTestClient a(PortNumber()), b(PortNumber());
  ServeUntilJoined(2);
  a.Send("D");
  RunUntilIdle();
  b.Send("I\r\n");
  RunUntilIdle();
  EXPECT_EQ("DI\r", line->sent());
  const std::string game = "\x1b[1;32mWarps to Sector(s) :\x1b[0m \xb3 (2) \xff\r\n";
  line->Give(game);
  RunUntilIdle();
  EXPECT_TRUE(a.ReadUntil([&] { Serve(); }, game, kWait)) << a.data();
  EXPECT_TRUE(b.ReadUntil([&] { Serve(); }, game, kWait)) << b.data();
}

// A dialogue that waits for a key takes it from a client as from the
// keyboard, extended keys whole; the client that answered gets what follows.
TEST_F(SharedSessionTest, AWaitForAKeyIsAnsweredByAClient) {
  Share();
  TelnetTestClient client(PortNumber());
  ServeUntilJoined(1);
  client.Send("y\x1b[A");
  EXPECT_EQ('y', WaitKey());
  int scan = 0;
  EXPECT_EQ(key::kExtended, ReadKeyFull(&scan));
  EXPECT_EQ(key::kUp, scan);
  ConWrite("Answered.\n");
  EXPECT_TRUE(client.ReadUntil([&] { Serve(); }, "Answered.\r\n", kWait)) << client.data();
}

// The game sends 8 MiB while one client reads nothing: it is dropped, the
// two others get every byte, and the program reads the whole line.
TEST_F(SharedSessionTest, AStalledClientIsDroppedWithoutHoldingUpTheLineOrTheOthers) {
  Share();
  TelnetTestClient a(PortNumber()), b(PortNumber()), stalled(PortNumber(), 4096);
  ServeUntilJoined(3);
  std::string game;
  while (game.size() < (8u << 20)) game += "\x1b[1;33mSector  : 1 in The Federation.\x1b[0m\r\n";
  std::atomic<bool> done{false};
  auto drain = [&](TelnetTestClient* c) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (c->data().size() < game.size() && std::chrono::steady_clock::now() < deadline &&
           c->ReadNow())
      std::this_thread::sleep_for(std::chrono::microseconds(200));
  };
  std::thread ta(drain, &a), tb(drain, &b);
  line->Give(game);
  EXPECT_TRUE(RunUntilIdle()) << "the whole text was read and the line closed";
  done = true;
  // Whatever is still queued goes as the clients take it.
  for (int i = 0; i < 20000 && (a.data().size() < game.size() || b.data().size() < game.size());
       ++i) {
    Serve();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ta.join();
  tb.join();
  EXPECT_TRUE(a.data() == game) << a.data().size() << " of " << game.size();
  EXPECT_TRUE(b.data() == game) << b.data().size() << " of " << game.size();
  EXPECT_EQ(2u, SharedSessionPort()->JoinedCount());
  ShowSessionPortNews();
  EXPECT_NE(std::string::npos, console.output().find("too slow, dropped"));
}

// The password a client types is neither a key for the game nor stored
// anywhere the session keeps text.
TEST_F(SharedSessionTest, ThePasswordNeverReachesTheGameTheScreenOrTheScrollback) {
  Share("s3cret");
  line->KeepOpen(true);
  TelnetTestClient wrong(PortNumber()), right(PortNumber());
  ASSERT_TRUE(wrong.ReadUntil([&] { Serve(); }, "Password: ", kWait));
  ASSERT_TRUE(right.ReadUntil([&] { Serve(); }, "Password: ", kWait));
  wrong.Send("s3crep\r\n");
  right.Send("s3cret\r\n");
  EXPECT_TRUE(wrong.ReadUntilClosed([&] { Serve(); }, kWait));
  ASSERT_TRUE(right.ReadUntil([&] { Serve(); }, "you share this session", kWait));
  right.Send("D");
  RunUntilIdle();
  ShowSessionPortNews();
  EXPECT_EQ("D", line->sent());
  for (const std::string& kept : {console.output(), Scrollback(), line->sent()}) {
    EXPECT_EQ(std::string::npos, kept.find("s3cre"));
  }
  EXPECT_NE(std::string::npos, console.output().find("refused"));
}

// A client that joins sees the screen as it stands, then what the game sent
// that the program has not shown yet, each once.
TEST_F(SharedSessionTest, AJoiningClientSeesTheScreenAndWhatIsStillToBeShown) {
  ShareAScreen();
  line->Give("\x1b[1;32mThe game's text so far.\r\n");
  RunUntilIdle();
  line->Give("Still in the ring.");
  Async_Pump(Port);
  TelnetTestClient client(PortNumber());
  ServeUntilJoined(1);
  ASSERT_TRUE(client.ReadUntil([&] { Serve(); }, "Still in the ring.", kWait)) << client.data();
  RunUntilIdle();
  line->Give(" Next.");
  RunUntilIdle();
  ASSERT_TRUE(client.ReadUntil([&] { Serve(); }, " Next.", kWait)) << client.data();
  const std::string& seen = client.data();
  const size_t shown = seen.find("The game's text so far.");
  EXPECT_LT(seen.find("\x1b[2J"), shown);
  EXPECT_LT(shown, seen.find("Still in the ring."));
  EXPECT_EQ(1u, Count(seen, "Still in the ring.")) << seen;
}

// A screen of the program's own that a client asked for is drawn over with
// the screen the program puts back; the other clients never saw it.
TEST_F(SharedSessionTest, TheScreenPutBackIsDrawnForTheClientThatAsked) {
  ShareAScreen();
  line->Give("\x1b[35mThe game's text.\r\nIts question? ");
  RunUntilIdle();
  TelnetTestClient asks(PortNumber()), watches(PortNumber());
  ServeUntilJoined(2);
  asks.Send("x");
  EXPECT_EQ('x', WaitKey());
  const std::unique_ptr<ScreenImage> saved = Con().SaveScreen();
  Con().ClrScr();
  ConWrite("A screen of our own.\n");
  Con().RestoreScreen(*saved);
  ASSERT_TRUE(asks.ReadUntil([&] { Serve(); }, "A screen of our own.", kWait)) << asks.data();
  asks.ReadUntil([&] { Serve(); }, "Its question?", 1000);
  const size_t own = asks.data().find("A screen of our own.");
  EXPECT_NE(std::string::npos, asks.data().find("\x1b[2J", own)) << asks.data();
  EXPECT_NE(std::string::npos, asks.data().find("Its question?", own)) << asks.data();
  watches.ReadUntil([&] { Serve(); }, "A screen of our own.", 200);
  EXPECT_EQ(1u, Count(watches.data(), "Its question?")) << watches.data();
}

}  // namespace
}  // namespace qvtest
