// The go-to's path, moves, encounters and fighter deployment against the
// game's exact text, and its steps driven by the command prompts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/main_loop.h"
#include "automation/goto.h"
#include "database/run_options.h"
#include "database/sectors.h"
#include "platform/screen_model.h"
#include "session/game_state.h"
#include "session/primitives.h"
#include "session/scrollback.h"
#include "trade_fixture.h"

namespace {

using namespace qv;

const std::string kPrompt = "\r\nCommand [TL=00:00:00]:[234] (?=Help)? : ";
const std::string kComputer = "\r\nComputer command [TL=00:00:00]:[234] (?=Help)? ";

std::string Display(int16_t sector, const char* warps) {
  return "\r\n\r\nSector  : " + std::to_string(sector) + " in uncharted space.\r\n" +
         "Warps to Sector(s) :  " + warps + "\r\n";
}

class GoToMoveTest : public qvtest::TradeTest {
 protected:
  void SetUp() override {
    TradeTest::SetUp();
    Prepare();
  }
  void Prepare() {
    MakeDatabase(1000);
    ASSERT_TRUE(AllocateScrollBuffer());
    ICmdSent = 1;  // past the opening dialogue
    CurrSector = 234;
    DensityThreshold = 9999;
    SendEnterValue = 600;  // version 2, as the first command prompt sets it
  }
  static void Warps(int16_t s, std::initializer_list<int16_t> to) {
    int i = 0;
    for (int16_t w : to) Sectora[s].WarpTo[i++] = w;
  }
  static bool HasWarp(int16_t from, int16_t to) {
    for (int16_t w : Sectora[from].WarpTo)
      if (w == to) return true;
    return false;
  }
};

TEST_F(GoToMoveTest, ANeighbourIsOneStepWithoutTheComputer) {
  Warps(234, {45, 456});
  line->When("456", "\r\nWarping to Sector 456\r\n" + Display(456, "234 - 600") + kPrompt);
  GoToCommand(456);
  EXPECT_EQ(line->sent(), "456\r");
  EXPECT_EQ(CurrSector, 456);
  EXPECT_EQ(GoToCount, 1);
}

TEST_F(GoToMoveTest, TheDatabasePathComesBeforeTheComputer) {
  Warps(234, {456});
  Warps(456, {600});
  line->When("456", "\r\nWarping to Sector 456\r\n" + Display(456, "234 - 600") + kPrompt);
  GoToCommand(600);
  ASSERT_EQ(GoToCount, 2);
  EXPECT_EQ(GoToSectors[0], 456);
  EXPECT_EQ(GoToSectors[1], 600);
  EXPECT_EQ(line->sent(), "456\r");
}

TEST_F(GoToMoveTest, TheComputersCourse) {
  const struct {
    const char* name;
    std::string course;  // after the destination
    std::vector<int16_t> path;
    const char* sent;
  } cases[] = {
      {"plain",
       "\r\nThe shortest path (2 hops, 6 turns) from sector 234 to sector 600 is:\r\n"
       "234 > 456 > 600\r\n" +
           kComputer,
       {456, 600},
       "CF\r600\rQ456\r"},
      {"unexplored hops in parentheses",
       "\r\nThe shortest path (3 hops, 9 turns) from sector 234 to sector 600 is:\r\n"
       "234 > (456) > (17) > 600\r\n" +
           kComputer,
       {456, 17, 600},
       "CF\r600\rQ456\r"},
      {"a line that wraps after '>'",
       "\r\nThe shortest path (4 hops, 12 turns) from sector 234 to sector 600 is:\r\n"
       "234 > 456 > 5 >\r\n 17 > 600\r\n" +
           kComputer,
       {456, 5, 17, 600},
       "CF\r600\rQ456\r"},
      {"a refused plot", "\r\nComputer error, Reload? (Y/N) ", {}, "CF\r600\rN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Prepare();
    line->When("C", "\r\n<Computer activated>\r\n" + kComputer);
    line->When("F", "\r\nWhat is the starting sector ? [234] ");
    line->When("\r", "\r\nWhat is the destination sector ? ");
    line->When("600\r", c.course);
    if (c.path.empty()) line->When("N", "No\r\n" + kComputer);
    line->When("Q", "\r\n<Computer deactivated>\r\n" + kPrompt);
    if (!c.path.empty())
      line->When("456\r", "\r\nWarping to Sector 456\r\n" + Display(456, "234") + kPrompt);
    GoToCommand(600);
    ASSERT_EQ(GoToCount, static_cast<int16_t>(c.path.size()));
    for (size_t i = 0; i < c.path.size(); ++i) EXPECT_EQ(GoToSectors[i], c.path[i]) << i;
    EXPECT_EQ(line->sent().substr(0, std::strlen(c.sent)), c.sent);
    if (c.path.empty()) {
      EXPECT_EQ(AutoGoOn, 0);
      EXPECT_EQ(line->sent(), "CF\r600\rNQ");  // the question answered, the computer left
    }
  }
}

TEST_F(GoToMoveTest, ACourseLongerThanThePathArrayIsKeptAsFarAsItGoesThenPlottedAgain) {
  std::string hops = "234";
  for (int s = 301; s <= 330; ++s) hops += " > " + std::to_string(s);
  line->When("C", kComputer);
  line->When("F", "\r\nWhat is the starting sector ? [234] ");
  line->When("\r", "\r\nWhat is the destination sector ? ");
  line->When("330\r",
             "\r\nThe shortest path (30 hops, 90 turns) from sector 234 to sector 330 "
             "is:\r\n" +
                 hops + "\r\n" + kComputer);
  line->When("Q", kPrompt);
  line->When("301\r", "\r\nWarping to Sector 301\r\n" + Display(301, "234 - 302") + kPrompt);
  GoToCommand(330);
  EXPECT_EQ(GoToCount, kGoToSectors);
  EXPECT_EQ(GoToSectors[kGoToSectors - 1], 325);
  // At the array's end, short of the destination, the next step plots again.
  Fresh();
  Prepare();
  CurrSector = 325;
  GoToSector = 330;
  AutoGoOn = 1;
  GoToIndex = GoToCount = kGoToSectors;
  for (int i = 0; i < kGoToSectors; ++i) GoToSectors[i] = static_cast<int16_t>(301 + i);
  line->When("C", kComputer);
  line->When("F", "\r\nWhat is the starting sector ? [325] ");
  line->When("\r", "\r\nWhat is the destination sector ? ");
  line->When("330\r", "\r\n325 > 326 > 327 > 328 > 329 > 330\r\n" + kComputer);
  line->When("Q", kPrompt);
  DeployScanTime();
  EXPECT_EQ(GoToCount, 5);
  EXPECT_EQ(line->sent().substr(0, 10), "CF\r330\rQ32");
}

TEST_F(GoToMoveTest, DatabaseAndGameDisagreeAboutAWarp) {
  // The database lacks the warp the game has: the game warps at once.
  GoToSectors[0] = 456;
  GoToCount = 1;
  AutoGoOn = 1;
  GoToSector = 600;
  line->When("456\r", "\r\nWarping to Sector 456\r\n" + Display(456, "234 - 600") + kPrompt);
  IssueGoTo();
  EXPECT_EQ(CurrSector, 456);
  EXPECT_TRUE(HasWarp(234, 456));
  EXPECT_EQ(AutoGoOn, 1);

  // The database has a warp the game lacks: the autopilot takes one hop.
  Fresh();
  Prepare();
  Warps(234, {456, 500});
  GoToSectors[0] = 456;
  GoToCount = 1;
  AutoGoOn = 1;
  GoToSector = 600;
  line->When("456\r",
             "\r\nWarping to Sector 456\r\nThat Warp Lane is not adjacent.\r\n"
             "The shortest path (2 hops, 6 turns) from sector 234 to sector 456 is:\r\n"
             "234 > 500 > 456\r\nEngage the Autopilot? (Y/N/Single step/Express) [Y] ");
  line->When("S", "S\r\n");
  IssueGoTo();
  EXPECT_EQ(line->sent(), "456\rS");
  EXPECT_FALSE(HasWarp(234, 456));
  EXPECT_TRUE(HasWarp(234, 500));
  EXPECT_EQ(AutoGoOn, 1);
}

TEST_F(GoToMoveTest, AnAvoidedSectorOnTheWayKeepsItsAvoid) {
  GoToSectors[0] = 456;
  GoToCount = 1;
  AutoGoOn = 1;
  GoToSector = 600;
  line->When("456\r",
             "\r\nSector 456 is on your avoid list.\r\nAvoid this sector in the future? (Y/N) ");
  line->When("Y", "Yes\r\nWarping to Sector 456\r\n" + Display(456, "234 - 600") + kPrompt);
  IssueGoTo();
  EXPECT_EQ(line->sent(), "456\rY");
  EXPECT_EQ(CurrSector, 456);
  EXPECT_EQ(AutoGoOn, 1);
}

TEST_F(GoToMoveTest, MovesTheGameRefusesStop) {
  for (const char* refusal :
       {"\r\nYou don't have enough turns left.\r\n", "\r\nYou don't have any turns left.\r\n",
        "\r\nInvalid sector number.\r\n"}) {
    SCOPED_TRACE(refusal);
    Fresh();
    Prepare();
    GoToSectors[0] = 456;
    GoToCount = 1;
    AutoGoOn = AutoExploreOn = 1;
    line->When("456\r", std::string(refusal) + kPrompt);
    IssueGoTo();
    EXPECT_EQ(AutoGoOn, 0);
    EXPECT_EQ(AutoExploreOn, 0);
  }
}

TEST_F(GoToMoveTest, TheTurnLimitHaltsExploringBeforeAnyMove) {
  GoToSectors[0] = 456;
  GoToCount = 1;
  AutoExploreOn = 3;
  CurrTurn = 50;
  HaltTurn = 50;
  IssueGoTo();
  EXPECT_EQ(line->sent(), "");
  EXPECT_EQ(AutoExploreOn, 0);
}

// At the autopilot's question only "Y" goes to the game; the next step waits
// for the command prompt, with or without "(?=Help)" in the question.
TEST_F(GoToMoveTest, TheAutopilotsQuestionIsAnsweredAndTakesNoStep) {
  for (const char* question : {"Stop in this sector (Y,N,E,I,R,S,D,P,?) (?=Help) [N] ? ",
                               "Stop in this sector (Y,N,E,I,R,S,D,P,?) [N] ? "}) {
    SCOPED_TRACE(question);
    Fresh();
    Prepare();
    line->KeepOpen(true);
    CurrSector = 456;
    GoToSector = 700;
    GoToSectors[0] = 456;
    GoToSectors[1] = 500;
    GoToSectors[2] = 700;
    GoToCount = 3;
    GoToIndex = 1;
    AutoGoOn = 1;
    line->Give("\r\nAuto Warping to sector 500\r\n" + Display(500, "456 - 700") + "\r\n" +
               question);
    RunUntilIdle();
    EXPECT_EQ(line->sent(), "Y");
    EXPECT_EQ(CurrSector, 500);
    line->Give("Yes\r\n" + kPrompt);
    RunUntilIdle();
    EXPECT_EQ(line->sent(), "Y700");  // one step, at the command prompt
  }
}

TEST_F(GoToMoveTest, EnemyFighters) {
  const struct {
    const char* name;
    int16_t attack_with;
    std::string encounter;  // after "vs. theirs:"
    std::string replies;    // to "A"
    const char* sent;
    bool goes_on;
  } cases[] = {
      {"fewer than AttackFighters", 10, " 9\r\nOption? (A,D,I,P,Q,R,S,?) : ",
       "\r\nHow many fighters do you wish to use (0 to 100) [0] ? ", "A10\r", true},
      {"as many as AttackFighters", 10, " 10\r\nOption? (A,D,I,P,Q,R,S,?) : ", "", "", false},
      {"never attack", 0, " 1\r\nOption? (A,D,I,P,Q,R,S,?) : ", "", "", false},
      {"a word for the count", 10, " many\r\nOption? (A,D,I,P,Q,R,S,?) : ", "", "", false},
      {"another question", 10, " 5\r\nChoose your action, (A,R,S) ", "", "", false},
      {"too few aboard", 10, " 5\r\nOption? (A,D,I,P,Q,R,S,?) : ",
       "\r\nHow many fighters do you wish to use (0 to 4) [0] ? ", "A0\r", false},
      {"fewer aboard than AttackFighters", 10, " 5\r\nOption? (A,D,I,P,Q,R,S,?) : ",
       "\r\nHow many fighters do you wish to use (0 to 8) [0] ? ", "A8\r", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Prepare();
    AttackFighters = c.attack_with;
    AutoGoOn = 1;
    if (!c.replies.empty()) line->When("A", c.replies);
    if (!c.replies.empty()) line->When("\r", "\r\n");
    line->Give("\r\nYour fighters: 100 vs. theirs:" + c.encounter);
    RunUntilIdle();
    EXPECT_EQ(line->sent(), c.sent);
    EXPECT_EQ(AutoGoOn != 0, c.goes_on);
  }
}

TEST_F(GoToMoveTest, EnemyFightersInManualPlayAreLeftAlone) {
  AttackFighters = 10;
  line->Give("\r\nYour fighters: 100 vs. theirs: 5\r\nOption? (A,D,I,P,Q,R,S,?) : ");
  RunUntilIdle();
  EXPECT_EQ(line->sent(), "");
}

TEST_F(GoToMoveTest, DeployingFighters) {
  const struct {
    const char* name;
    int16_t sector;
    const char* port;
    std::vector<std::pair<std::string, std::string>> game;
    const char* sent;
    uint16_t recorded;
  } cases[] = {
      {"personal, toll",
       234,
       "SBB",
       {{"F", "\r\nHow many fighters do you want defending this sector? "},
        {"1\r", "\r\nShould these be (C)orporate fighters or (P)ersonal fighters? "},
        {"C", "\r\nShould they be (D)efensive, (O)ffensive or Charge a (T)oll ? "},
        {"T", "\r\nDone. You have 29 fighter(s) in close support.\r\n" + kPrompt}},
       "F1\rCT",
       1},
      {"no corporation question",
       234,
       "SBB",
       {{"F", "\r\nHow many fighters do you want defending this sector? "},
        {"1\r", "\r\nShould they be (D)efensive, (O)ffensive or Charge a (T)oll ? "},
        {"T", "\r\nDone. You have 29 fighter(s) in close support.\r\n" + kPrompt}},
       "F1\rT",
       1},
      {"not ours",
       234,
       "SBB",
       {{"F", "\r\nThere are fighters here that are not under your control.\r\n" + kPrompt}},
       "F",
       0},
      {"FedSpace", 5, "SBB", {}, "", 0},
      {"the StarDock", 234, "999", {}, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Prepare();
    CurrSector = c.sector;
    std::memcpy(Sectors[c.sector].PortType, c.port, 4);
    for (const auto& [sent, reply] : c.game) line->When(sent, reply);
    DeployFighter();
    EXPECT_EQ(line->sent(), c.sent);
    EXPECT_EQ(Sectors[c.sector].Fighters, c.recorded);
    EXPECT_EQ(line->pending_rules(), 0u);
  }
}

// /F where the game allows no fighters sends nothing and says why; elsewhere
// the game's own answer is all there is.
TEST_F(GoToMoveTest, TheCommandSaysWhyFedSpaceGetsNoFighters) {
  const struct {
    int16_t sector;
    const char* port;
    const char* sent;
    bool told;
  } cases[] = {
      {1, "000", "", true},
      {10, "une", "", true},
      {234, "999", "", true},
      {11, "SBB", "F", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sector);
    Fresh();
    Prepare();
    CurrSector = c.sector;
    std::memcpy(Sectors[c.sector].PortType, c.port, 4);
    console.ClearOutput();
    line->When("F", "\r\nThere are fighters here that are not under your control.\r\n" + kPrompt);
    DeployFighterCommand();
    EXPECT_EQ(line->sent(), c.sent);
    qv::ScreenModel shown;
    shown.WriteText(console.output());
    EXPECT_EQ(
        shown.ScreenText().find("Fighters are never deployed in FedSpace.") != std::string::npos,
        c.told)
        << shown.ScreenText();
  }
}

TEST_F(GoToMoveTest, EscInTheWindowStopsInThisSector) {
  CurrSector = 456;
  GoToSector = 700;
  GoToSectors[0] = 456;
  GoToSectors[1] = 700;
  GoToCount = 2;
  GoToIndex = 1;
  AutoGoOn = 1;
  console.PushKeys("\x1b");
  EXPECT_EQ(DeployScanTime(), 0);
  EXPECT_EQ(AutoGoOn, 0);
  EXPECT_EQ(line->sent(), "");
  EXPECT_NE(console.output().find("Press ESC now to stop in this sector (456)"), std::string::npos);
}

TEST_F(GoToMoveTest, ALineThatDropsMidGoToEndsTheGoTo) {
  Warps(234, {456});
  Warps(456, {600});
  line->When("456", "\r\nWarping to Sect");
  GoToCommand(600);
  EXPECT_EQ(AutoGoOn, 0);
  EXPECT_TRUE(LineClosed());
}

}  // namespace
