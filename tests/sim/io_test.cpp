// The player's line: keys and fields, the telnet protocol, the command line.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "sim/console.h"
#include "sim/options.h"
#include "sim/telnet.h"

namespace qv::sim {
namespace {

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}

std::vector<int> KeysOf(const std::string& input) {
  ScriptTerminal t(input);
  Console c(t);
  std::vector<int> keys;
  try {
    for (;;) keys.push_back(c.Key());
  } catch (const Hangup&) {
  }
  return keys;
}

TEST(ConsoleKeys, LineEndsFoldIntoOneEnter) {
  struct Case {
    std::string in;
    std::vector<int> keys;
  };
  const std::vector<Case> cases = {
      {"a\rb", {'a', kEnter, 'b'}},
      {"\r\n", {kEnter}},
      {std::string("\r\0", 2), {kEnter}},
      {"\n", {kEnter}},
      {"\r\r", {kEnter, kEnter}},
      {"\n\n", {kEnter, kEnter}},
      {"\x7f\x08", {kBackspace, kBackspace}},
      {"\x1b[Ax", {'x'}},                   // arrow key dropped
      {"\x1bOPy", {'y'}},                   // F1 dropped
      {"\x1bz", {'z'}},                     // lone ESC dropped
      {Bytes({0xe2, 0x9a}), {0xe2, 0x9a}},  // high bytes reach the dialogues
  };
  for (const Case& c : cases) EXPECT_EQ(KeysOf(c.in), c.keys) << c.in;
}

TEST(ConsoleFields, TextNumberAndYesNo) {
  ScriptTerminal t(
      "ab\x08"
      "c\x01\r"
      "12x3\x08"
      "4\r"
      "\r"
      "y"
      "q");
  Console c(t);
  EXPECT_EQ(c.ReadText(10), "ac");
  EXPECT_EQ(c.ReadNumber(9), 124);
  EXPECT_EQ(c.ReadNumber(9), std::nullopt) << "Enter alone takes the default";
  EXPECT_TRUE(c.ReadYesNo(false));
  EXPECT_FALSE(c.ReadYesNo(true)) << "any key but Y is No";
  EXPECT_EQ(t.output(),
            "ab\b \bc"
            "123\b \b4"
            "Yes"
            "No");
}

TEST(ConsoleFields, LimitsAreKept) {
  ScriptTerminal t(std::string(500, 'z') + "\r" + std::string(30, '7') + "\r");
  Console c(t);
  EXPECT_EQ(c.ReadText(8), "zzzzzzzz");
  EXPECT_EQ(c.ReadNumber(4), 7777);
  EXPECT_THROW(c.Key(), Hangup);
}

// ---- telnet ----------------------------------------------------------------

using namespace telnet;

TEST(Telnet, GreetingOffersEchoAndSgaAndAsksForTerminalAndSize) {
  TelnetCodec t;
  EXPECT_EQ(t.Greeting(),
            Bytes({kIac, kWill, kEcho, kIac, kWill, kSga, kIac, kDo, kTtype, kIac, kDo, kNaws}));
}

TEST(Telnet, NegotiationAnswers) {
  struct Case {
    std::string in;
    std::string replies;
  };
  const std::vector<Case> cases = {
      // Acknowledgements of our own offers draw no answer.
      {Bytes({kIac, kDo, kEcho, kIac, kDo, kSga}), ""},
      {Bytes({kIac, kWill, kNaws}), ""},
      // The client's terminal type: accepted and asked for.
      {Bytes({kIac, kWill, kTtype}), Bytes({kIac, kSb, kTtype, kTtypeSend, kIac, kSe})},
      // Unknown options are refused.
      {Bytes({kIac, kDo, 39}), Bytes({kIac, kWont, 39})},
      {Bytes({kIac, kWill, 39}), Bytes({kIac, kDont, 39})},
      // BINARY is accepted both ways.
      {Bytes({kIac, kDo, kBinary}), Bytes({kIac, kWill, kBinary})},
      {Bytes({kIac, kWill, kBinary}), Bytes({kIac, kDo, kBinary})},
  };
  for (const Case& c : cases) {
    TelnetCodec t;
    t.Greeting();
    std::string replies;
    EXPECT_EQ(t.Receive(c.in, &replies), "");
    EXPECT_EQ(replies, c.replies);
  }
}

TEST(Telnet, NoLoopOnRepeatedRequests) {
  TelnetCodec t;
  t.Greeting();
  std::string r;
  t.Receive(Bytes({kIac, kDo, kEcho}), &r);
  t.Receive(Bytes({kIac, kDo, kEcho}), &r);
  EXPECT_EQ(r, "");
  EXPECT_TRUE(t.local_enabled(kEcho));
  t.Receive(Bytes({kIac, kDont, kEcho}), &r);
  EXPECT_EQ(r, Bytes({kIac, kWont, kEcho}));
  EXPECT_FALSE(t.local_enabled(kEcho));
  r.clear();
  t.Receive(Bytes({kIac, kDont, kEcho}), &r);
  EXPECT_EQ(r, "");
}

TEST(Telnet, SubnegotiationsAreRead) {
  TelnetCodec t;
  t.Greeting();
  std::string r;
  std::string in = Bytes({kIac, kSb, kTtype, kTtypeIs}) + "ANSI" + Bytes({kIac, kSe}) +
                   Bytes({kIac, kSb, kNaws, 0, 132, 0, kIac, kIac, kIac, kSe}) + "x";
  EXPECT_EQ(t.Receive(in, &r), "x");
  EXPECT_EQ(t.terminal_type(), "ANSI");
  EXPECT_EQ(t.width(), 132);
  EXPECT_EQ(t.height(), 255) << "IAC IAC inside a subnegotiation is one 255";
}

TEST(Telnet, DataIsUnescapedAndSplitAnywhere) {
  TelnetCodec t;
  std::string r, data;
  std::string in = "a" + Bytes({kIac, kIac}) + "b" + Bytes({kIac, kDo, kSga}) + "c\r";
  for (char ch : in) data += t.Receive(std::string(1, ch), &r);
  EXPECT_EQ(data,
            "a\xff"
            "bc\r");
  // An overlong subnegotiation is cut, not stored whole.
  std::string big =
      Bytes({kIac, kSb, kTtype, kTtypeIs}) + std::string(10000, 'Q') + Bytes({kIac, kSe}) + "ok";
  EXPECT_EQ(t.Receive(big, &r), "ok");
  EXPECT_LE(t.terminal_type().size(), 64u);
}

TEST(Telnet, OutputEscapesIacAndBareCr) {
  TelnetCodec t;
  EXPECT_EQ(t.Send("a\xff"
                   "b\r\nc\r"),
            "a\xff\xff"
            "b\r\nc\r");
  EXPECT_EQ(t.Send("x"), std::string("\0x", 2)) << "a CR not followed by LF gets its NUL";
  std::string r;
  t.Receive(Bytes({kIac, kDo, kBinary}), &r);
  t.Send("\r");
  EXPECT_EQ(t.Send("y"), "y") << "binary mode sends a bare CR as it is";
}

TEST(Telnet, ListensOnlyOnLoopback) {
  struct Case {
    std::string spec;
    bool ok;
    std::string host;
    int port;
  };
  const std::vector<Case> cases = {
      {"127.0.0.1:2002", true, "127.0.0.1", 2002},
      {"localhost:0", true, "127.0.0.1", 0},
      {"127.1.2.3:23", true, "127.1.2.3", 23},
      {"[::1]:2002", true, "::1", 2002},
      {"0.0.0.0:2002", false, "", 0},
      {"192.168.1.5:2002", false, "", 0},
      {"127.0.0.1", false, "", 0},
      {"127.0.0.1:70000", false, "", 0},
      {"example.com:23", false, "", 0},
  };
  for (const Case& c : cases) {
    std::string host, error;
    int port = -1;
    EXPECT_EQ(ParseLoopback(c.spec, &host, &port, &error), c.ok) << c.spec;
    if (c.ok) {
      EXPECT_EQ(host, c.host);
      EXPECT_EQ(port, c.port);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

// A line clock that moves step_ms at every look and, when given a peer, reads
// everything the peer has waiting at the same time: a client that reads as
// slowly as the clock allows. No test waits in real time.
class SteppingClock : public LineClock {
 public:
  SteppingClock(int64_t step_ms, int peer) : step_(step_ms), peer_(peer) {}
  int64_t Millis() override {
    if (peer_ >= 0) {
      char buf[65536];
      ssize_t n;
      while ((n = ::recv(peer_, buf, sizeof buf, MSG_DONTWAIT)) > 0) taken_ += n;
    }
    return now_ += step_;
  }
  size_t taken() const { return static_cast<size_t>(taken_); }

 private:
  int64_t step_, now_ = 0;
  int peer_;
  ssize_t taken_ = 0;
};

TEST(Telnet, AClientThatTakesNothingIsDroppedOneThatReadsSlowlyIsNot) {
  const std::string lot(1 << 20, 'x');  // far more than the socket holds
  struct Case {
    const char* what;
    int64_t step_ms;  // clock movement per look, against a 1000 ms limit
    bool reads;
  };
  const Case cases[] = {
      {"never reads", 1500, false},
      {"reads at every look", 700, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    SteppingClock clock(c.step_ms, c.reads ? sv[1] : -1);
    {
      TelnetTerminal term(sv[0], clock, 1000);
      term.Write(lot);
      term.Flush();
      if (c.reads) {
        clock.Millis();
        EXPECT_EQ(clock.taken(), TelnetCodec().Greeting().size() + lot.size());
      } else {
        EXPECT_EQ(term.Read(), -1) << "the dropped client's line reads as closed";
      }
    }
    ::close(sv[1]);
  }
}

// ---- command line --------------------------------------------------------------

TEST(Options, FlagsSetTheGame) {
  std::string error;
  auto o = ParseOptions({"--seed",
                         "42",
                         "--sectors",
                         "5000",
                         "--version",
                         "103",
                         "--no-ansi",
                         "--state",
                         "g.twg",
                         "--credits",
                         "5",
                         "--holds",
                         "75",
                         "--turns",
                         "250",
                         "--psychic-probe",
                         "--holo-scanner",
                         "--density-scanner",
                         "--transwarp",
                         "--fighters",
                         "2500",
                         "--days",
                         "30",
                         "--corp",
                         "1",
                         "--listen",
                         "127.0.0.1:2002",
                         "--once",
                         "--clock",
                         "1700000000"},
                        &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->setup.seed, 42u);
  EXPECT_EQ(o->setup.sectors, 5000);
  EXPECT_EQ(o->session.style.version, 103);
  EXPECT_FALSE(o->session.style.ansi);
  EXPECT_EQ(o->state_file, "g.twg");
  EXPECT_EQ(o->setup.player.credits, 5);
  EXPECT_EQ(o->setup.ship.holds, 75);
  EXPECT_EQ(o->setup.player.turns, 250);
  EXPECT_EQ(o->setup.player.turns_per_day, 250);
  EXPECT_TRUE(o->setup.ship.psychic_probe && o->setup.ship.holo_scanner &&
              o->setup.ship.density_scanner && o->setup.ship.transwarp);
  EXPECT_EQ(o->setup.ship.fighters, 2500);
  EXPECT_EQ(o->setup.initial_age, 30);
  EXPECT_EQ(o->setup.player.corp, 1);
  EXPECT_EQ(o->listen, "127.0.0.1:2002");
  EXPECT_TRUE(o->once);
  EXPECT_EQ(o->fixed_clock, 1700000000);
}

TEST(Options, BadArgumentsAreRefused) {
  const std::vector<std::vector<std::string>> cases = {
      {"--sectors", "999"},     {"--sectors", "20001"},
      {"--sectors", "12x"},     {"--version", "300"},
      {"--holds", "0"},         {"--turns"},
      {"--frobnicate"},         {"--credits", "-5"},
      {"--sector", "1500"},     {"--seed", "99999999999999999999999"},
      {"--write-timeout", "0"},
  };
  for (const auto& args : cases) {
    std::string error;
    EXPECT_FALSE(ParseOptions(args, &error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace qv::sim
