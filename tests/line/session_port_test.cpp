#include "line/session_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "line/telnet_protocol.h"
#include "platform/secret.h"
#include "support/telnet_test_client.h"

namespace {

using qv::SessionPort;
using qv::SessionPortEvent;
using qvtest::TelnetTestClient;
using Kind = SessionPortEvent::Kind;

constexpr int kWait = 5000;

// A port on a free loopback port, with or without a password.
struct OpenPort {
  explicit OpenPort(const std::string& password = "", const std::string& host = "127.0.0.1") {
    std::string error;
    listening = port.Listen(host + ":0", password.empty() ? "" : qv::HashSecret(password), &error);
    EXPECT_TRUE(listening) << error;
  }
  void Serve() { port.Service(); }
  std::vector<Kind> Kinds() {
    std::vector<Kind> kinds;
    for (const SessionPortEvent& e : port.TakeEvents()) kinds.push_back(e.kind);
    return kinds;
  }
  std::vector<std::pair<int, int>> Keys() {
    std::vector<std::pair<int, int>> keys;
    int key, client;
    while (port.TakeKey(&key, &client)) keys.emplace_back(key, client);
    return keys;
  }
  SessionPort port;
  bool listening = false;
};

// Serves the port until it has accepted n clients as joined.
void ServeUntilJoined(OpenPort& p, size_t n) {
  for (int i = 0; i < 2000 && p.port.JoinedCount() < n; ++i) {
    p.Serve();
    if (p.port.JoinedCount() < n) {
      std::vector<pollfd> fds;
      p.port.AddPollFds(&fds);
      poll(fds.data(), fds.size(), 5);
    }
  }
  ASSERT_EQ(n, p.port.JoinedCount());
}

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

// What follows a sequence cut at its longest: n ones and the z.
std::vector<int> OnesThenZ(size_t n) {
  std::vector<int> keys(n, '1');
  keys.push_back('z');
  return keys;
}

const uint8_t* U(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

TEST(SessionPortTest, ListensOffLoopbackOnlyWithAPassword) {
  struct Case {
    std::string address, password;
    bool listens;
  } cases[] = {
      {"127.0.0.1:0", "", true},     {"127.0.0.2:0", "", true},   {"localhost:0", "", true},
      {"0.0.0.0:0", "", false},      {"0.0.0.0:0", "word", true}, {"127.0.0.1", "", false},
      {"127.0.0.1:port", "", false}, {":0", "", false},           {"[::1]:0", "", true},
      {"[::1:0", "", false},
  };
  for (const Case& c : cases) {
    SessionPort port;
    std::string error;
    const std::string hash = c.password.empty() ? "" : qv::HashSecret(c.password);
    EXPECT_EQ(c.listens, port.Listen(c.address, hash, &error)) << c.address;
    EXPECT_EQ(c.listens, error.empty()) << c.address << ": " << error;
    if (c.listens) {
      EXPECT_GT(port.BoundPort(), 0) << c.address;
    }
  }
}

// The BBS's bytes reach every joined client exactly, colours, CP437 and
// 0xFF (sent as IAC IAC) included, while a client that reads nothing falls
// behind and is dropped with a message; the others and the sender never wait.
TEST(SessionPortTest, TwoClientsGetEverythingWhileAStalledThirdIsDropped) {
  OpenPort p;
  TelnetTestClient a(p.port.BoundPort()), b(p.port.BoundPort());
  TelnetTestClient stalled(p.port.BoundPort(), 4096);
  ServeUntilJoined(p, 3);
  std::string chunk = "\x1b[1;33mSector  : 1 in The Federation.\x1b[0m\r\n\xb3\xc4\xda\xff\x00";
  while (chunk.size() < 4096) chunk += chunk;
  chunk.resize(4096);
  std::string sent;
  for (int i = 0; i < 1024; ++i) {  // 4 MiB: far past the backlog and the socket buffers
    p.port.Broadcast(U(chunk), chunk.size());
    sent += chunk;
    a.ReadNow();
    b.ReadNow();
    p.Serve();
  }
  ASSERT_TRUE(a.ReadUntil([&] { p.Serve(); }, sent.substr(sent.size() - 64), kWait))
      << a.data().size() << " of " << sent.size();
  ASSERT_TRUE(b.ReadUntil([&] { p.Serve(); }, sent.substr(sent.size() - 64), kWait));
  EXPECT_EQ(sent, a.data());
  EXPECT_EQ(sent, b.data());
  EXPECT_EQ(2u, p.port.JoinedCount());
  std::vector<Kind> kinds = p.Kinds();
  EXPECT_EQ(1, std::count(kinds.begin(), kinds.end(), Kind::kDropped));
  EXPECT_TRUE(stalled.ReadUntilClosed([&] { p.Serve(); }, kWait));
  EXPECT_NE(std::string::npos, stalled.data().find("fell too far behind"))
      << "the dropped client is told why";
  EXPECT_LT(stalled.data().size(), sent.size());
}

struct KeysCase {
  const char* name;
  std::string typed;
  std::vector<int> keys;
};

class SessionPortKeysTest : public ::testing::TestWithParam<KeysCase> {};

// Whatever a client sends, only its keys come out, as the console's keyboard
// gives them: telnet commands are answered or dropped, a NUL (which would
// read as the start of an extended key) and terminal reports are dropped.
TEST_P(SessionPortKeysTest, GivesTheKeysTheClientTyped) {
  const KeysCase& c = GetParam();
  OpenPort p;
  TelnetTestClient client(p.port.BoundPort());
  ServeUntilJoined(p, 1);
  client.Send(c.typed + "!");  // the end of what it typed
  std::vector<int> keys;
  for (int i = 0; i < 2000 && (keys.empty() || keys.back() != '!'); ++i) {
    p.Serve();
    for (auto [key, who] : p.Keys()) keys.push_back(key);
    pollfd none{-1, 0, 0};
    poll(&none, 0, 1);
  }
  ASSERT_FALSE(keys.empty());
  keys.pop_back();
  EXPECT_EQ(c.keys, keys);
  // The port still serves the client after it.
  p.port.Broadcast(U(std::string("after")), 5);
  EXPECT_TRUE(client.ReadUntil([&] { p.Serve(); }, "after", kWait));
}

INSTANTIATE_TEST_SUITE_P(
    Typed, SessionPortKeysTest,
    ::testing::Values(
        KeysCase{"Plain", "d1", {'d', '1'}},
        KeysCase{
            "CrLfIsOneEnter", std::string("a\r\nb\r\0c\nd", 9), {'a', 13, 'b', 13, 'c', 13, 'd'}},
        KeysCase{"DeleteIsBackspace", "x\x7f", {'x', 8}},
        KeysCase{"NulsDropped", Bytes({0, 'a', 0, 0, 'b'}), {'a', 'b'}},
        KeysCase{"EightBitBytesKept", "\xb3\xc4\x80", {0xb3, 0xc4, 0x80}},
        KeysCase{"IacIacIsByte255", Bytes({'a', 255, 255, 'b'}), {'a', 255, 'b'}},
        KeysCase{"NegotiationJunk",
                 Bytes({255, 253, 99, 'a', 255, 251, 200, 255, 252, 1, 255, 241, 'b', 255, 244}),
                 {'a', 'b'}},
        KeysCase{"SubnegotiationDropped", Bytes({255, 250, 24, 0, 'x', 'y', 255, 240, 'k'}), {'k'}},
        KeysCase{"SubnegotiationWithoutEnd", Bytes({255, 250, 31, 1, 2, 255, 253, 3, 'k'}), {'k'}},
        KeysCase{"ArrowsAndFunctionKeys",
                 "\x1b[A\x1bOB\x1b[5~\x1bOP",
                 {0, 0x48, 0, 0x50, 0, 0x49, 0, 0x3B}},
        KeysCase{"CursorReportDropped", "\x1b[12;40Rq", {'q'}},
        KeysCase{"EscThenKey", "\x1bq", {27, 'q'}},
        KeysCase{"EndlessSequenceDropped", "\x1b[" + std::string(40, '1') + "z",
                 OnesThenZ(40 + 2 - SessionPort::kMaxSequence)}),
    [](const auto& info) { return std::string(info.param.name); });

struct PasswordCase {
  const char* name;
  std::string typed;
  bool joins;
};

class SessionPortPasswordTest : public ::testing::TestWithParam<PasswordCase> {};

// The password is asked, never echoed, never a key; a wrong one closes the
// connection and the BBS's bytes never reach it.
TEST_P(SessionPortPasswordTest, JoinsOnlyWithThePassword) {
  const PasswordCase& c = GetParam();
  OpenPort p("s3cret", "0.0.0.0");
  TelnetTestClient client(p.port.BoundPort());
  ASSERT_TRUE(client.ReadUntil([&] { p.Serve(); }, "Password: ", kWait));
  p.port.Broadcast(U(std::string("bbs-before")), 10);
  client.Send(c.typed);
  if (c.joins) {
    ASSERT_TRUE(client.ReadUntil([&] { p.Serve(); }, "you share this session", kWait));
    p.port.Broadcast(U(std::string("bbs-after")), 9);
    EXPECT_TRUE(client.ReadUntil([&] { p.Serve(); }, "bbs-after", kWait));
  } else {
    ASSERT_TRUE(client.ReadUntilClosed([&] { p.Serve(); }, kWait));
    EXPECT_NE(std::string::npos, client.data().find("Wrong password."));
  }
  EXPECT_EQ(std::string::npos, client.data().find("bbs-before")) << "nothing before the password";
  EXPECT_EQ(std::string::npos, client.raw().find("s3cre")) << "not echoed";
  EXPECT_TRUE(p.Keys().empty()) << "the password is not typed to the BBS";
  const std::vector<Kind> kinds = p.Kinds();
  ASSERT_EQ(2u, kinds.size());
  EXPECT_EQ(c.joins ? Kind::kJoined : Kind::kRefused, kinds[1]);
  // The telnet server offers to echo, so that the client's own terminal
  // does not show what is typed.
  EXPECT_NE(std::string::npos,
            client.raw().find(Bytes({255, qv::telnet::kWill, qv::telnet::kEcho})));
}

INSTANTIATE_TEST_SUITE_P(
    Typed, SessionPortPasswordTest,
    ::testing::Values(
        PasswordCase{"Right", "s3cret\r\n", true},
        PasswordCase{"RightWithCrNul", Bytes({'s', '3', 'c', 'r', 'e', 't', 13, 0}), true},
        PasswordCase{"CorrectedWithBackspace", "s3crex\x7ft\r", true},
        PasswordCase{"Wrong", "s3cre\r\n", false}, PasswordCase{"Longer", "s3crett\r\n", false},
        PasswordCase{"Empty", "\r\n", false},
        PasswordCase{"WithinNegotiation",
                     Bytes({255, 253, 24, 's', '3', 255, 251, 31, 'c', 'r', 'e', 't', 13}), true}),
    [](const auto& info) { return std::string(info.param.name); });

// A client that joins is drawn the screen at once, before anything the BBS
// sends next; one that has not given the password yet is not.
TEST(SessionPortTest, AJoiningClientIsDrawnTheScreenFirst) {
  for (const std::string password : {"", "s3cret"}) {
    SCOPED_TRACE(password);
    OpenPort p(password);
    p.port.SetJoinScreen([] { return std::string("\x1b[2J<the screen>"); });
    TelnetTestClient client(p.port.BoundPort());
    if (!password.empty()) {
      ASSERT_TRUE(client.ReadUntil([&] { p.Serve(); }, "Password: ", kWait));
      EXPECT_EQ(std::string::npos, client.data().find("<the screen>"));
      client.Send(password + "\r\n");
    }
    ServeUntilJoined(p, 1);
    p.port.Broadcast(U(std::string("bbs-next")), 8);
    ASSERT_TRUE(client.ReadUntil([&] { p.Serve(); }, "bbs-next", kWait)) << client.data();
    const size_t screen = client.data().find("\x1b[2J<the screen>");
    ASSERT_NE(std::string::npos, screen) << client.data();
    EXPECT_LT(screen, client.data().find("bbs-next"));
    // The welcome after a password is not cleared away by the screen.
    const size_t welcome = client.data().find("you share this session");
    if (password.empty())
      EXPECT_EQ(std::string::npos, welcome);
    else
      EXPECT_TRUE(welcome != std::string::npos && welcome > screen) << client.data();
  }
}

TEST(SessionPortTest, SameSecretComparesWholeStrings) {
  struct Case {
    const char *a, *b;
    bool same;
  } cases[] = {{"", "", true},       {"abc", "abc", true}, {"abc", "abd", false},
               {"abc", "ab", false}, {"ab", "abc", false}, {"", "a", false},
               {"a", "", false}};
  for (const Case& c : cases) EXPECT_EQ(c.same, qv::SameSecret(c.a, c.b)) << c.a << "/" << c.b;
}

// Output for one client goes to that client alone.
TEST(SessionPortTest, SendToReachesOnlyThatClient) {
  OpenPort p;
  TelnetTestClient a(p.port.BoundPort());
  ServeUntilJoined(p, 1);
  TelnetTestClient b(p.port.BoundPort());
  ServeUntilJoined(p, 2);
  const std::vector<SessionPortEvent> events = p.port.TakeEvents();
  ASSERT_EQ(3u, events.size());
  p.port.SendTo(events[1].client, "for-a");
  p.port.SendTo(events[2].client, "for-b");
  ASSERT_TRUE(a.ReadUntil([&] { p.Serve(); }, "for-a", kWait));
  ASSERT_TRUE(b.ReadUntil([&] { p.Serve(); }, "for-b", kWait));
  EXPECT_EQ(std::string::npos, a.data().find("for-b"));
  EXPECT_EQ(std::string::npos, b.data().find("for-a"));
}

}  // namespace
