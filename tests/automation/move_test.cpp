/*
 * Runs the sector typing and the move dialogue against a scripted game line, then checks the keys
 * sent, the result and the globals left behind. A When rule pairs keys with the game text they
 * bring, and a key sent twice needs two rules. The move tests script the answer to 456 first, then
 * the answers to the later keys, and call MoveToSector last, since that one call runs through the
 * whole dialogue. Command is a program global that must be set beforehand where an interdiction
 * follows, because it decides whether the move is given up or tried again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "automation/trade.h"
#include "session/game_state.h"
#include "trade_fixture.h"

namespace {

// Names 456, the sector the move tests ask for. Declined jumps in the table end at this prompt too
// and still expect 0, so the sector in the prompt does not alone decide the result.
const char kPrompt[] = "\r\nCommand [TL=00:00:00]:[456] (?=Help)? : ";

class MoveTest : public qvtest::TradeTest {};

// Enter follows a number of one or two digits whatever the threshold, so 99 with 0 gives "99\r".
// From three digits on the comparison is strict: 599 with 600 gets Enter, 600 with 600 does not.
TEST_F(MoveTest, SectorNumbersGetEnterWhenShortOrBelowTheThreshold) {
  const struct {
    int16_t sector, send_enter_value;
    const char* sent;
  } cases[] = {
      {45, 200, "45\r"}, {5, 200, "5\r"},   {150, 200, "150\r"}, {199, 200, "199\r"},
      {200, 200, "200"}, {250, 200, "250"}, {250, 600, "250\r"}, {599, 600, "599\r"},
      {600, 600, "600"}, {812, 600, "812"}, {1234, 200, "1234"}, {99, 0, "99\r"},
  };
  for (const auto& c : cases) {
    NewLine();
    qv::SendEnterValue = c.send_enter_value;
    qv::TypeSector(c.sector);
    EXPECT_EQ(line->sent(), c.sent) << c.sector << " with " << c.send_enter_value;
  }
}

TEST_F(MoveTest, StartsWithTheThresholdOf200) {
  EXPECT_EQ(qv::SendEnterValue, 200);
}

// The game's side of one move, the keys expected, and the result.
struct MoveCase {
  const char* name;
  char command;
  int16_t use_twd;
  std::string game;  // what the game writes after the sector number
  // Keys and the game's answer to them, in the order they are expected; empty where the program
  // must type nothing after the sector number.
  std::vector<std::pair<std::string, std::string>> replies;
  std::string sent;
  // 1 is also expected when the line closes after "Warping", so it does not prove that the ship
  // arrived.
  int16_t result;
};

// With use_twd 0 the TransWarp question gets only Enter. With 1 it gets Y, and the locked sector
// is then compared with the target: 456 is engaged with "Y ", while 457 or a blind jump is
// answered N and gives 0.
TEST_F(MoveTest, AnswersEveryMovePrompt) {
  const std::string warp = "\r\nWarping to Sector 456\r\n";
  const MoveCase cases[] = {
      {"plain", 't', 0, warp + kPrompt, {}, "456", 1},
      {"autopilot",
       't',
       0,
       "\r\nThe shortest path (2 hops) from sector 10 to sector 456 is: 10 > 20 > 456\r\n"
       "Engage the Autopilot? (Y/N/Single step/Express) [Y] ",
       {{"E", "\r\nStop in this sector (Y,N,E,I,R,S,D,P,?) (?=Help) [N] ? "},
        {"N", warp + kPrompt}},
       "456EN",
       1},
      {"TransWarp not used",
       't',
       0,
       "\r\nDo you want to use the TransWarp drive? ",
       {{"\r", warp + kPrompt}},
       "456\r",
       1},
      {"TransWarp engaged",
       't',
       1,
       "\r\nDo you want to use the TransWarp drive? ",
       {{"Y",
         "\r\nTransWarp Locked on Sector 456 is 2 hops away.\r\nAll Systems Ready, shall we "
         "engage? "},
        {"Y ", warp + kPrompt}},
       "456Y"
       "Y ",
       1},
      {"TransWarp to another destination declined",
       't',
       1,
       "\r\nDo you want to use the TransWarp drive? ",
       {{"Y",
         "\r\nTransWarp Locked on Sector 457 is 2 hops away.\r\nAll Systems Ready, shall we "
         "engage? "},
        {"N", kPrompt}},
       "456YN",
       0},
      {"TransWarp blind",
       't',
       1,
       "\r\nDo you want to use the TransWarp drive? ",
       {{"Y",
         "\r\nTransWarp Locked on Sector 456 is 2 hops away.\r\nDo you want to make this "
         "jump blind? "},
        {"N", kPrompt}},
       "456YN",
       0},
      {"TransWarp short of fuel",
       't',
       1,
       "\r\nDo you want to use the TransWarp drive? ",
       {{"Y",
         "\r\nTransWarp Locked on Sector 456 is 9 hops away.\r\nYou do not have enough Fuel "
         "Ore to make the jump.\r\n"}},
       "456Y",
       0},
      {"fighters",
       'g',
       0,
       "\r\nOption? (A,D,I,P,Q,R,S,?) : ",
       {{"A10\r", warp + kPrompt}},
       "456A10\r",
       1},
      {"avoided sector",
       't',
       0,
       "\r\nAvoid this sector in the future? (Y/N) ",
       {{"\r", warp + kPrompt}},
       "456\r",
       1},
      {"interdiction while trading", 't', 0, "\r\nChoose your action (A,R,S,?) ", {}, "456", 0},
      {"interdiction while trading, upper case",
       'T',
       0,
       "\r\nChoose your action (A,R,S,?) ",
       {},
       "456",
       0},
      {"interdiction otherwise",
       'g',
       0,
       "\r\nChoose your action (A,R,S,?) ",
       {{"S", "\r\nYou escape." + std::string(kPrompt)}, {"456", warp + kPrompt}},
       "456S456",
       1},
      {"shutting down while trading",
       't',
       0,
       "\r\nShutting down engines.\r\nChoose your action (A,R,S,?) ",
       {},
       "456",
       0},
      {"shutting down otherwise",
       'g',
       0,
       "\r\nShutting down engines.\r\nChoose your action (A,R,S,?) ",
       {{"S", "\r\nChoose your action (A,R,S,?) "},
        {"S", std::string(kPrompt)},
        {"456", warp + kPrompt}},
       "456SS456",
       1},
      {"no turns", 't', 0, "\r\nYou don't have any turns left.\r\n", {}, "456", 0},
      {"not enough turns", 't', 0, "\r\nYou don't have enough turns left.\r\n", {}, "456", 0},
      {"line closed", 't', 0, "\r\nWarping", {}, "456", 1},
  };
  for (const MoveCase& c : cases) {
    Fresh();
    // At an interdiction t and T give up with 0 and type nothing, while g answers S until the
    // prompt is back and then types the sector again.
    qv::Command = c.command;
    std::strcpy(qv::CurrProduct, "Organics");
    line->When("456", c.game);
    for (const auto& [sent, reply] : c.replies) line->When(sent, reply);
    EXPECT_EQ(qv::MoveToSector(456, c.use_twd), c.result) << c.name;
    EXPECT_EQ(line->sent(), c.sent) << c.name;
    // A rule still pending means that the program skipped a question, which the result alone would
    // not show.
    EXPECT_EQ(line->pending_rules(), 0u) << c.name;
  }
}

TEST_F(MoveTest, EngagedTransWarpPlansFuelAndTheHop) {
  // Starts at 1 so that the change to 7 for the 2 hops can be seen.
  qv::FuelToBuy = 1;
  line->When("456", "\r\nDo you want to use the TransWarp drive? ");
  line->When("Y",
             "\r\nTransWarp Locked on Sector 456 is 2 hops away.\r\nAll Systems Ready, "
             "shall we engage? ");
  line->When("Y ", std::string("\r\nWarping.") + kPrompt);
  ASSERT_EQ(qv::MoveToSector(456, 1), 1);
  EXPECT_EQ(qv::FuelToBuy, 7);
  EXPECT_EQ(qv::HopToSector, 456);
}

TEST_F(MoveTest, FailedTransWarpJumpClearsTheCommand) {
  // Must not be zero beforehand, or the check for 0 below would prove nothing.
  qv::Command = 't';
  line->When("456", "\r\nDo you want to use the TransWarp drive? ");
  line->When("Y",
             "\r\nTransWarp Locked on Sector 456 is 9 hops away.\r\nYou do not have enough "
             "Fuel Ore to make the jump.\r\n");
  EXPECT_EQ(qv::MoveToSector(456, 1), 0);
  EXPECT_EQ(qv::Command, 0);
}

TEST_F(MoveTest, InterdictionOutsideTradingEmptiesTheHolds) {
  qv::Command = 'g';
  std::strcpy(qv::CurrProduct, "Organics");
  line->When("456", "\r\nChoose your action (A,R,S,?) ");
  line->When("S", std::string("\r\nYou escape.") + kPrompt);
  // The escape ends at the prompt without the move made, so 456 is typed once more and needs this
  // second rule.
  line->When("456", std::string("\r\nWarping.") + kPrompt);
  EXPECT_EQ(qv::MoveToSector(456, 0), 1);
  EXPECT_STREQ(qv::CurrProduct, "empty");
}

}  // namespace
