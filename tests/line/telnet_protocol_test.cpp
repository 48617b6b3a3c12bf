#include "line/telnet_protocol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace qv::telnet;
using qv::TelnetProtocol;

std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}
std::string Cmd(uint8_t verb, uint8_t option) {
  return B({kIac, verb, option});
}
const std::string kTtypeIsAnsi = B({kIac, kSb, kTerminalType, kIs}) + "ANSI" + B({kIac, kSe});
const std::string kNaws8025 = B({kIac, kSb, kNaws, 0, 80, 0, 25, kIac, kSe});

struct Decoded {
  std::string data, reply;
};

// Feeds `in` to a protocol that has sent its opening requests, in pieces of
// `piece` bytes (0: all at once).
Decoded Feed(TelnetProtocol& p, const std::string& in, size_t piece = 0) {
  Decoded d;
  if (piece == 0) piece = in.size() + 1;
  for (size_t at = 0; at < in.size(); at += piece) {
    std::string part = in.substr(at, piece);
    p.Receive(reinterpret_cast<const uint8_t*>(part.data()), part.size(), &d.data, &d.reply);
  }
  return d;
}

TEST(TelnetProtocolTest, OpensByAskingForBinaryAndSuppressGoAheadBothWays) {
  TelnetProtocol p;
  EXPECT_EQ(p.Start(), Cmd(kWill, kBinary) + Cmd(kDo, kBinary) + Cmd(kWill, kSuppressGoAhead) +
                           Cmd(kDo, kSuppressGoAhead));
  EXPECT_FALSE(p.LocalOn(kBinary));  // asked for, not yet agreed
}

struct ReceiveCase {
  const char* name;
  std::string in;
  std::string data;
  std::string reply;
};

class TelnetReceiveTest : public ::testing::TestWithParam<ReceiveCase> {};

TEST_P(TelnetReceiveTest, DecodesAndAnswersHoweverTheBytesAreSplit) {
  const ReceiveCase& c = GetParam();
  for (size_t piece : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{5}}) {
    TelnetProtocol p;
    p.Start();
    Decoded d = Feed(p, c.in, piece);
    EXPECT_EQ(d.data, c.data) << "in pieces of " << piece;
    EXPECT_EQ(d.reply, c.reply) << "in pieces of " << piece;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TelnetReceiveTest,
    ::testing::Values(
        ReceiveCase{"PlainText", "Command [TL=00:00:00]:", "Command [TL=00:00:00]:", ""},
        ReceiveCase{"DoubledIacIsData", "a" + B({kIac, kIac}) + "b",
                    "a\xFF"
                    "b",
                    ""},
        ReceiveCase{"CrNulIsCr", std::string("a\r\0b", 4), "a\rb", ""},
        ReceiveCase{"CrLfPassesThrough", "a\r\nb", "a\r\nb", ""},
        ReceiveCase{"NulWithoutCrIsKept", std::string("a\0b", 3), std::string("a\0b", 3), ""},
        ReceiveCase{"CrNulAcrossACommand",
                    "\r" + Cmd(kWill, kSuppressGoAhead) + std::string(1, '\0'), "\r", ""},
        ReceiveCase{"CommandsWithoutOptionVanish",
                    "x" + B({kIac, kNop}) + "y" + B({kIac, kGoAhead}) + B({kIac, 242}) + "z", "xyz",
                    ""},
        ReceiveCase{"AgreementsToOurRequestsAreNotAnswered",
                    Cmd(kDo, kBinary) + Cmd(kWill, kBinary) + Cmd(kDo, kSuppressGoAhead) +
                        Cmd(kWill, kSuppressGoAhead),
                    "", ""},
        ReceiveCase{"RemoteEchoAccepted", Cmd(kWill, kEcho), "", Cmd(kDo, kEcho)},
        ReceiveCase{"RepeatedWillIsAnsweredOnce", Cmd(kWill, kEcho) + Cmd(kWill, kEcho), "",
                    Cmd(kDo, kEcho)},
        ReceiveCase{"EchoTurnedOff", Cmd(kWill, kEcho) + Cmd(kWont, kEcho) + Cmd(kWont, kEcho), "",
                    Cmd(kDo, kEcho) + Cmd(kDont, kEcho)},
        ReceiveCase{"WeDoNotEcho", Cmd(kDo, kEcho), "", Cmd(kWont, kEcho)},
        ReceiveCase{"UnknownOptionsRefused",
                    Cmd(kDo, 39) + Cmd(kWill, 200) + Cmd(kDo, 255) + Cmd(kWill, kNaws), "",
                    Cmd(kWont, 39) + Cmd(kDont, 200) + Cmd(kWont, 255) + Cmd(kDont, kNaws)},
        ReceiveCase{"RefusalsOfWhatWeNeverHadNeedNoAnswer",
                    Cmd(kDont, 39) + Cmd(kWont, 200) + Cmd(kDont, kEcho), "", ""},
        ReceiveCase{"BinaryRefusedAfterOurRequest", Cmd(kDont, kBinary) + Cmd(kWont, kBinary), "",
                    ""},
        ReceiveCase{"TerminalType",
                    Cmd(kDo, kTerminalType) + B({kIac, kSb, kTerminalType, kSend, kIac, kSe}), "",
                    Cmd(kWill, kTerminalType) + kTtypeIsAnsi},
        ReceiveCase{"TerminalTypeAskedTwice",
                    Cmd(kDo, kTerminalType) + B({kIac, kSb, kTerminalType, kSend, kIac, kSe}) +
                        B({kIac, kSb, kTerminalType, kSend, kIac, kSe}),
                    "", Cmd(kWill, kTerminalType) + kTtypeIsAnsi + kTtypeIsAnsi},
        ReceiveCase{"TerminalTypeNotAskedForFirst",
                    B({kIac, kSb, kTerminalType, kSend, kIac, kSe}) + "ok", "ok", ""},
        ReceiveCase{"WindowSizeSentOnDoNaws", Cmd(kDo, kNaws) + Cmd(kDo, kNaws), "",
                    Cmd(kWill, kNaws) + kNaws8025},
        ReceiveCase{"OverlongSubnegotiationDropped",
                    Cmd(kDo, kTerminalType) + B({kIac, kSb, kTerminalType, kSend}) +
                        std::string(500, 'x') + B({kIac, kSe}) + "after",
                    "after", Cmd(kWill, kTerminalType)},
        ReceiveCase{"IacInsideSubnegotiation", B({kIac, kSb, 99, kIac, kIac, kIac, kSe}) + "z", "z",
                    ""},
        ReceiveCase{"SubnegotiationLosingItsEnd",
                    B({kIac, kSb, 99, 1, 2}) + Cmd(kWill, kEcho) + "z", "z", Cmd(kDo, kEcho)},
        ReceiveCase{"StraySeIgnored", "a" + B({kIac, kSe}) + "b", "ab", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// As the session port's server: it echoes and suppresses go-ahead itself,
// and takes nothing from a client that it does not need (a window size, a
// terminal type, the client's echo).
TEST(TelnetProtocolTest, ServerOffersEchoAndRefusesTheClientsOptions) {
  TelnetProtocol p(TelnetProtocol::Role::kServer);
  EXPECT_EQ(p.Start(), Cmd(kWill, kBinary) + Cmd(kDo, kBinary) + Cmd(kWill, kSuppressGoAhead) +
                           Cmd(kDo, kSuppressGoAhead) + Cmd(kWill, kEcho));
  const struct {
    std::string in, reply;
  } cases[] = {
      {Cmd(kDo, kEcho) + Cmd(kDo, kBinary) + Cmd(kWill, kBinary), ""},
      {Cmd(kWill, kNaws) + Cmd(kWill, kTerminalType) + Cmd(kWill, kEcho),
       Cmd(kDont, kNaws) + Cmd(kDont, kTerminalType) + Cmd(kDont, kEcho)},
      {Cmd(kDo, kNaws) + Cmd(kDo, kTerminalType) + Cmd(kDo, 39),
       Cmd(kWont, kNaws) + Cmd(kWont, kTerminalType) + Cmd(kWont, 39)},
      {B({kIac, kSb, kTerminalType, kSend, kIac, kSe}), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.reply, Feed(p, c.in).reply);
  EXPECT_TRUE(p.LocalOn(kEcho));
  EXPECT_TRUE(p.LocalOn(kBinary));
  EXPECT_TRUE(p.RemoteOn(kBinary));
  EXPECT_FALSE(p.RemoteOn(kEcho));
}

TEST(TelnetProtocolTest, OptionStatesFollowNegotiation) {
  TelnetProtocol p;
  p.Start();
  Feed(p, Cmd(kDo, kBinary) + Cmd(kWill, kEcho) + Cmd(kDont, kSuppressGoAhead));
  EXPECT_TRUE(p.LocalOn(kBinary));
  EXPECT_FALSE(p.RemoteOn(kBinary));  // still asked for
  EXPECT_TRUE(p.RemoteOn(kEcho));
  EXPECT_FALSE(p.LocalOn(kSuppressGoAhead));
  Feed(p, Cmd(kDont, kBinary));
  EXPECT_FALSE(p.LocalOn(kBinary));
}

TEST(TelnetProtocolTest, EncodesIacAndCrByBinaryMode) {
  struct Case {
    bool binary;
    std::string in, out;
  } cases[] = {
      {false, "abc", "abc"},
      {false,
       "a\xFF"
       "b",
       "a\xFF\xFF"
       "b"},
      {false, "\r", std::string("\r\0", 2)},
      {false, "\xFF\r", std::string("\xFF\xFF\r\0", 4)},
      {true, "\r", "\r"},
      {true, "\xFF\xFF", "\xFF\xFF\xFF\xFF"},
  };
  for (const Case& c : cases) {
    TelnetProtocol p;
    p.Start();
    if (c.binary) Feed(p, Cmd(kDo, kBinary));
    std::string out;
    p.Encode(reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size(), &out);
    EXPECT_EQ(out, c.out) << "binary " << c.binary << " in " << ::testing::PrintToString(c.in);
  }
}

}  // namespace
