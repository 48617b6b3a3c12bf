// The sell/steal and robbing cycles and mine quashing against scripted game
// text: busts at both points, the alignment limit, the stay question, the
// quash outcomes, and the faults of a plain reading (no port, a product not
// offered, a wrapped experience, a second "Q" at the main prompt).
#include "automation/steal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "automation/haggle.h"
#include "automation/steal_dialogue.h"
#include "automation/trade.h"
#include "database/run_options.h"
#include "database/sectors.h"
#include "port_script.h"
#include "session/game_state.h"
#include "trade_fixture.h"

namespace {

using namespace qvtest;

const ReportRow kBsb[3] = {
    {"Buying", 2300, 100, 0}, {"Selling", 1200, 87, 0}, {"Buying", 800, 100, 20}};

constexpr char kPrompt[] = "\r\nCommand [TL=00:00:00]:[234] (?=Help)? : ";
constexpr char kComputer[] = "\r\nComputer command [TL=00:00:00]:[234] (?=Help)? ";
constexpr char kMenu[] = "\r       \rDo you want to (R)ob credits or (S)teal product? (?=Help) ? ";

std::string Docked(int turns) {
  return "\r\n<Port>\r\nOne turn deducted, " + std::to_string(turns) +
         " turns left.\r\n\r\nNova Depot's security is light tonight. [Pause]";
}

using Script = std::vector<std::pair<std::string, std::string>>;

// The sale of 20 Equipment at the port of sector 234.
Script Sale(int turns) {
  return {{"PT", CommerceReport(turns, kBsb) + Status(0) + SellQuestion("Equipment", 20)},
          {"\r", PortBuys(400)},
          {"\r", Status(20) + BuyQuestion("Organics", 20)},
          {"0\r", kPrompt}};
}
// The steal that follows, up to the amount question offering `offered`.
Script StealTo(int turns, int offered) {
  return {{"PR", Docked(turns)},
          {"\r ", kMenu},
          {"S", "S\r\nWhich product do you want to steal (1-3)? "},
          {"3", "3\r\nHow many holds do you want to steal [" + std::to_string(offered) + "]? "}};
}
Script Concat(std::initializer_list<Script> parts) {
  Script all;
  for (const Script& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class StealTest : public TradeTest {
 protected:
  void SetUp() override {
    TradeTest::SetUp();
    Start();
  }
  void Start() {
    MakeDatabase();
    qv::ResetStealState();
    qv::HaggleOn = 0;
    qv::CurrSector = qv::InputSector = 234;
    qv::Command = 's';
    qv::Alignment = -150;
    qv::Experience = 200;
    qv::TWVersion = 200;
    std::strcpy(qv::Sectors[234].PortType, "BSB");
    std::strcpy(qv::CurrProduct, "Equipment");
  }
  // A case of a table: fresh state, line and console.
  void FreshCase() {
    Fresh();
    console.ClearOutput();
    while (console.keys_left() != 0) console.ReadKey();
    Start();
  }
  void Play(const Script& script) {
    for (const auto& [sent, reply] : script) line->When(sent, reply);
  }
  bool Busted(int sector = 234) { return qv::Sectors[sector].Switch & qv::BustedSw; }
  bool Said(const std::string& text) { return console.output().find(text) != std::string::npos; }
};

TEST_F(StealTest, CycleStealsBackTheLotSoldUntilTheTurnLimit) {
  qv::HaltTurn = 237;
  Play(Concat({Sale(238),
               StealTo(237, 20),
               {{"\r", "\r\nSuccess! You got away with 20 holds of Equipment.\r\n" +
                           std::string(kPrompt)}}}));
  qv::AutoSteal(234);
  EXPECT_EQ(line->pending_rules(), 0u);
  // The default equal to the lot sold is taken with Enter alone.
  EXPECT_EQ(line->sent().substr(line->sent().size() - 2), "3\r");
  EXPECT_STREQ(qv::CurrProduct, "Equipment");
  EXPECT_EQ(qv::CurrTurn, 237);
  EXPECT_FALSE(Busted());
  EXPECT_TRUE(Said("Halt turn treshold reached."));
  EXPECT_TRUE(Said("Sell/steal: 0 cycles, 20 holds stolen; stopped: turn limit, 237 left."));
}

TEST_F(StealTest, BustAtEitherPointMarksThePortAndEmptiesTheHolds) {
  const Script at_product = {{"PR", Docked(237)},
                             {"\r ", kMenu},
                             {"S", "S\r\nBusted! The guards grab you.\r\n" + std::string(kPrompt)}};
  const Script after_amount = Concat(
      {StealTo(237, 20), {{"\r", "\r\nBusted! The guards grab you.\r\n" + std::string(kPrompt)}}});
  for (const Script* steal : {&at_product, &after_amount}) {
    SCOPED_TRACE(steal == &at_product ? "at the product question" : "after the amount");
    FreshCase();
    Play(Concat({Sale(238), *steal}));
    qv::AutoSteal(234);
    EXPECT_EQ(line->pending_rules(), 0u);
    EXPECT_TRUE(Busted());
    EXPECT_STREQ(qv::CurrProduct, "empty");
    EXPECT_TRUE(Said("Stealing not successful.  Automatic stealing halted.  Cycles: 1\n\n"));
    EXPECT_TRUE(Said("stopped: busted, the port is marked."));
    // The next cycle at that port is refused before anything is sent.
    line->ClearSent();
    std::strcpy(qv::CurrProduct, "Equipment");
    qv::AutoSteal(234);
    EXPECT_EQ(line->sent(), "");
    EXPECT_TRUE(Said("Busted at the port of sector 234"));
  }
}

TEST_F(StealTest, OfferedAmountOtherThanTheLotIsTypedOver) {
  qv::HaltTurn = 300;
  Play(Concat({Sale(238),
               StealTo(237, 15),
               {{"20\r", "\r\nSuccess! You got away with 20 holds of Equipment.\r\n" +
                             std::string(kPrompt)}}}));
  qv::AutoSteal(234);
  EXPECT_EQ(line->pending_rules(), 0u);
  EXPECT_STREQ(qv::HoldsAvail, "15");
}

// A port that breaks off the sale is asked again, a turn each time, three
// times at most; the cargo stays aboard.
TEST_F(StealTest, SaleBrokenOffThreeTimesEndsTheCycle) {
  qv::HaggleOn = 1;
  for (int turns : {238, 237, 236}) {
    line->When("PT", CommerceReport(turns, kBsb) + Status(0) + SellQuestion("Equipment", 20));
    line->When("\r", PortBuys(400));
    line->When("\r", "\r\nWe're not interested.\r\n" + std::string(kPrompt));
  }
  qv::AutoSteal(234);
  EXPECT_EQ(line->pending_rules(), 0u);
  EXPECT_EQ(line->sent().find("PR"), std::string::npos);
  EXPECT_STREQ(qv::CurrProduct, "Equipment");
  EXPECT_EQ(qv::CurrTurn, 236);
  EXPECT_TRUE(Said("stopped: the port would not buy the cargo.")) << console.output();
}

// Lots beyond 16 bits and an offered amount of more digits than a count holds.
TEST_F(StealTest, LargeCountsKeepTheirValue) {
  struct Case {
    const char* offered;
    const char* typed;
    const char* avail;
  };
  for (Case c : {Case{"70000", "3\r", "70000"}, Case{"123456789012", "370000\r", "123456789"}}) {
    SCOPED_TRACE(c.offered);
    FreshCase();
    qv::HaltTurn = 300;
    line->When("PT", CommerceReport(238, kBsb) + Status(0) +
                         "\r\nHow many holds of Equipment do you want to sell [70000]? ");
    line->When("\r",
               "Agreed, 70000 units.\r\n\r\nWe'll buy them for 1,400,000 credits.\r\n"
               "Your offer [1,400,000] ? ");
    line->When("\r", Status(70000) + kPrompt);
    line->When("PR", Docked(237));
    line->When("\r ", kMenu);
    line->When("S", "S\r\nWhich product do you want to steal (1-3)? ");
    line->When("3", std::string("3\r\nHow many holds do you want to steal [") + c.offered + "]? ");
    line->When("\r", "\r\nBusted! The guards grab you.\r\n" + std::string(kPrompt));
    qv::AutoSteal(234);
    EXPECT_EQ(line->pending_rules(), 0u);
    EXPECT_STREQ(qv::Holds, "70000");
    EXPECT_STREQ(qv::HoldsAvail, c.avail);
    const std::string& sent = line->sent();
    EXPECT_EQ(sent.substr(sent.size() - std::strlen(c.typed)), c.typed);
  }
}

TEST_F(StealTest, AlignmentLimitIsMinusOneHundred) {
  struct Case {
    int16_t alignment;
    bool runs;
  };
  for (Case c : {Case{-100, true}, Case{-99, false}}) {
    for (char command : {'s', 'R'}) {
      SCOPED_TRACE(std::to_string(c.alignment) + " " + command);
      FreshCase();
      qv::Alignment = c.alignment;
      qv::Command = command;
      line->When("P", "\r\nThere is no port in this sector!\r\n" + std::string(kPrompt));
      command == 's' ? qv::AutoSteal(234) : qv::AutoRob();
      EXPECT_EQ(line->sent().empty(), !c.runs);
      EXPECT_EQ(Said("You must have alignment less than -100 to use this command. \n\n\n"),
                !c.runs);
    }
  }
}

// Each port dialogue ends where the game says why it will not go on.
TEST_F(StealTest, DialoguesStopWhereThePortCannotGoOn) {
  struct Case {
    const char* name;
    char command;
    Script script;
    const char* why;
    const char* product_after;
  };
  const std::string no_port = "\r\nThere is no port in this sector!\r\n" + std::string(kPrompt);
  const std::string no_turns = "\r\nYou don't have any turns left.\r\n" + std::string(kPrompt);
  const Case cases[] = {
      {"no port, sale", 's', {{"PT", no_port}}, "no port in this sector", "Equipment"},
      {"no port, steal", 's', Concat({Sale(238), {{"PR", no_port}}}), "no port in this sector",
       "empty"},
      {"no turns", 's', {{"PT", no_turns}}, "no turns left", "Equipment"},
      // The port sells Organics and never asks about the Equipment aboard.
      {"cargo not asked",
       's',
       {{"PT", CommerceReport(238, kBsb) + Status(0) + BuyQuestion("Organics", 20)},
        {"0\r", kPrompt}},
       "the port did not ask for the cargo",
       "Equipment"},
      // A product word the port list does not know is declined like another.
      {"long product word",
       's',
       {{"PT", CommerceReport(238, kBsb) + Status(0) +
                   "\r\nHow many holds of Photonicsxx do you "
                   "want to buy [20]? "},
        {"0\r", kPrompt}},
       "the port did not ask for the cargo",
       "Equipment"},
      {"no robbery offered", 's',
       Concat({Sale(238),
               {{"PR",
                 "\r\nOne turn deducted, 237 turns "
                 "left.\r\n" +
                     std::string(kPrompt)}}}),
       "the port offered no robbery", "empty"},
      {"no port, rob", 'R', {{"PR", no_port}}, "no port in this sector", "Equipment"},
      {"nothing on the dock", 's',
       Concat({Sale(238),
               {{"PR", Docked(237)},
                {"\r ", kMenu},
                {"S", "S\r\nWhich product do you want to steal (1-3)? "},
                {"3", "3\r\nThere is nothing of that here to steal.\r\n" + std::string(kPrompt)}}}),
       "nothing to steal", "empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshCase();
    qv::Command = c.command;
    Play(c.script);
    c.command == 's' ? qv::AutoSteal(234) : qv::AutoRob();
    EXPECT_EQ(line->pending_rules(), 0u);
    EXPECT_TRUE(Said(std::string("stopped: ") + c.why + ".")) << console.output();
    EXPECT_STREQ(qv::CurrProduct, c.product_after);
    EXPECT_FALSE(Busted());
  }
}

// A cut in the game's text at every wait of a sell/steal cycle, with ESC
// pressed there, or the line dropped: the cycle ends and says so.
TEST_F(StealTest, EscOrADroppedLineAtEveryWaitEndsTheCycle) {
  const Script full = Concat({Sale(238),
                              StealTo(237, 20),
                              {{"\r", "\r\nSuccess! You got away with 20 holds of Equipment.\r\n" +
                                          std::string(kPrompt)}}});
  for (bool esc : {true, false}) {
    for (size_t cut = 0; cut < full.size(); ++cut) {
      SCOPED_TRACE((esc ? "ESC after rule " : "line drops after rule ") + std::to_string(cut));
      FreshCase();
      qv::HaltTurn = 237;
      Play(Script(full.begin(), full.begin() + static_cast<long>(cut)));
      line->KeepOpen(esc);
      if (esc) console.PushKeys("\x1b");
      qv::AutoSteal(234);
      EXPECT_TRUE(Said(esc ? "stopped: ESC, the game may still wait for an answer."
                           : "stopped: the line closed."))
          << console.output();
      EXPECT_FALSE(Busted());
    }
  }
}

// With a partner sector the trading cycle runs and steals after each sale;
// a bust ends it there.
TEST_F(StealTest, TwoPortCycleStealsAfterTheSaleAndStopsAtABust) {
  const ReportRow bss[3] = {
      {"Buying", 2300, 100, 0}, {"Selling", 1200, 87, 0}, {"Selling", 800, 45, 0}};
  qv::CurrSector = 10;
  qv::InputSector = 20;
  std::strcpy(qv::Sectors[10].PortType, "SBB");
  std::strcpy(qv::Sectors[20].PortType, "BSS");
  std::strcpy(qv::CurrProduct, "Fuel Ore");
  Play({{"20\r", "\r\nWarping to Sector 20\r\n" + std::string(kPrompt)},
        {"PT", CommerceReport(239, bss) + Status(0) + SellQuestion("Fuel Ore", 20)},
        {"\r", PortBuys(300)},
        {"\r", Status(20) + BuyQuestion("Organics", 20)},
        {"0\r", BuyQuestion("Equipment", 20)},
        {"0\r", kPrompt},
        // The partner sells Fuel Ore and buys Equipment, the product
        // offered first: that is stolen.
        {"PR", Docked(238)},
        {"\r ", kMenu},
        {"S", "S\r\nWhich product do you want to steal (1-3)? "},
        {"3", "3\r\nHow many holds do you want to steal [20]? "},
        {"\r", "\r\nBusted! The guards grab you.\r\n" + std::string(kPrompt)}});
  qv::AutoSteal(20);
  EXPECT_EQ(line->pending_rules(), 0u);
  EXPECT_TRUE(Busted(20));
  EXPECT_EQ(qv::NotConsumatedSector, 20);
  EXPECT_STREQ(qv::CurrProduct, "empty");
  EXPECT_TRUE(Said("Sold 20 Fuel Ore for 300; the steal failed: busted, the port is marked."))
      << console.output();
  EXPECT_TRUE(Said("Transaction not consumated.  /s command halted."));
}

class RobTest : public StealTest {
 protected:
  void Start() {
    StealTest::Start();
    qv::Command = 'R';
    qv::RunDay = 30;
    qv::RobPercentage = 500;  // 200 experience: 1000 credits
  }
  void SetUp() override {
    StealTest::SetUp();
    Start();
  }
  void FreshRob() {
    FreshCase();
    Start();
  }
  // A robbery up to the amount question, the port showing `credits`.
  static Script RobTo(int turns, const char* credits) {
    return {{"PR", Docked(turns)},
            {"\r ", kMenu},
            {"R", std::string("R\r\nThe port has in excess of ") + credits +
                      " credits.\r\nHow many credits do you want to rob? "}};
  }
  static std::string Robbed(const char* credits) {
    return std::string("\r\nSuccess! You got away with ") + credits +
           " credits.\r\nDo you want to stay here? (Y/N) ";
  }
};

// The target never grows within the command; the stay question is answered
// by what the port keeps; version 200 robs once.
TEST_F(RobTest, StayQuestionAndTheStops) {
  struct Case {
    const char* name;
    int16_t version;
    Script script;
    const char* why;
  };
  const Case cases[] = {
      {"poor port", 200, Concat({RobTo(236, "800"), {{"880\r", Robbed("880")}, {"N", kPrompt}}}),
       "too few credits left in the port"},
      {"rich port, version 200", 200,
       Concat({RobTo(236, "50,000"), {{"1000\r", Robbed("1,000")}, {"Y", kPrompt}}}),
       "one robbery a visit in this game version"},
      {"rich port, version 1.03, then another day", 103,
       Concat({RobTo(236, "50,000"),
               {{"1000\r", Robbed("1,000")}, {"Y", kPrompt}},
               RobTo(235, "49,000"),
               {{"1000\r", "\r\nCome back some other day.\r\n" + std::string(kPrompt)}}}),
       "the port said come back some other day"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshRob();
    qv::TWVersion = c.version;
    Play(c.script);
    qv::AutoRob();
    EXPECT_EQ(line->pending_rules(), 0u);
    EXPECT_TRUE(Said(std::string("stopped: ") + c.why + ".")) << console.output();
    EXPECT_EQ(qv::Sectors[234].RobDay, 30);
    EXPECT_FALSE(Busted());
  }
}

TEST_F(RobTest, BustAtEitherPointMarksThePort) {
  const std::string busted = "\r\nBusted! The guards grab you.\r\n" + std::string(kPrompt);
  const Script before_credits = {{"PR", Docked(236)}, {"\r ", kMenu}, {"R", "R" + busted}};
  const Script after_amount = Concat({RobTo(236, "50,000"), {{"1000\r", busted}}});
  for (const Script* script : {&before_credits, &after_amount}) {
    FreshRob();
    Play(*script);
    qv::AutoRob();
    EXPECT_EQ(line->pending_rules(), 0u);
    EXPECT_TRUE(Busted());
    EXPECT_EQ(qv::Sectors[234].RobDay, 30);
    EXPECT_TRUE(Said("stopped: busted, the port is marked."));
  }
}

TEST_F(RobTest, EscOrADroppedLineAtEveryWaitEndsTheRobbery) {
  const Script full = Concat({RobTo(236, "50,000"), {{"1000\r", Robbed("1,000")}, {"Y", kPrompt}}});
  for (bool esc : {true, false}) {
    for (size_t cut = 0; cut < full.size(); ++cut) {
      SCOPED_TRACE((esc ? "ESC after rule " : "line drops after rule ") + std::to_string(cut));
      FreshRob();
      Play(Script(full.begin(), full.begin() + static_cast<long>(cut)));
      line->KeepOpen(esc);
      if (esc) console.PushKeys("\x1b");
      qv::AutoRob();
      EXPECT_TRUE(Said(esc ? "stopped: ESC, the game may still wait for an answer."
                           : "stopped: the line closed."))
          << console.output();
      EXPECT_FALSE(Busted());
    }
  }
}

TEST_F(RobTest, NoExperienceRobsNothing) {
  qv::Experience = 0;
  qv::AutoRob();
  EXPECT_EQ(line->sent(), "");
  EXPECT_TRUE(Said("No experience to rob with"));
}

TEST_F(RobTest, ExperienceAboveTheSixteenBitRangeStillRobsAPositiveAmount) {
  qv::Experience = static_cast<int16_t>(40000);  // as the 16-bit reader keeps it
  qv::RobPercentage = 100;
  Play(Concat({RobTo(236, "50,000"), {{"40000\r", Robbed("40,000")}, {"Y", kPrompt}}}));
  qv::AutoRob();
  EXPECT_EQ(line->pending_rules(), 0u);
  EXPECT_EQ(qv::LastRobbed, 40000);
}

class QuashTest : public StealTest {
 protected:
  void SetUp() override {
    StealTest::SetUp();
    qv::Command = 'Q';
  }
  static std::string Launch(int left) {
    return std::string(kComputer) + "W\r\nYou have " + std::to_string(left) +
           " Mine Disruptors.  Do you wish to launch one ? ";
  }
  static constexpr char kWhich[] = "Yes\r\nLaunch it into which sector? ";
};

TEST_F(QuashTest, OutcomesStopWithOneQuitFromTheComputer) {
  struct Case {
    const char* name;
    std::string outcome;
    const char* why;
  };
  const Case cases[] = {
      {"no mines", "\r\nThere are no mines in that sector.\r\n", "no mines left there"},
      {"destroyed 0", "\r\nYour disruptor destroyed 0 mines!\r\n",
       "the disruptor destroyed nothing"},
      {"not adjacent", "\r\nThat is not an adjacent sector.\r\n", "not an adjacent sector"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshCase();
    line->When("C", Launch(3));
    line->When("Y", kWhich);
    line->When("456\r", c.outcome + kComputer);
    line->When("Q", kPrompt);
    qv::QuashMines(456);
    EXPECT_EQ(line->pending_rules(), 0u);
    // One "Q", at the computer's prompt: never a second one at the main prompt.
    EXPECT_EQ(line->sent(), "CWY456\rQ");
    EXPECT_TRUE(Said(std::string("stopped: ") + c.why + "."));
    EXPECT_EQ(qv::ComputerOn, 0);
  }
}

TEST_F(QuashTest, TotalRunsOnAcrossCommandsOnTheSameSectorOnly) {
  line->When("C", Launch(3));
  line->When("Y", kWhich);
  line->When("456\r", "\r\nYour disruptor destroyed 5 mines!\r\n" + std::string(kComputer));
  line->When("W", "W\r\nYou do not have any Mine Disruptors.\r\n" + std::string(kComputer));
  line->When("Q", kPrompt);
  qv::QuashMines(456);
  EXPECT_EQ(line->pending_rules(), 0u);
  EXPECT_EQ(qv::TotalMines, 5);
  EXPECT_TRUE(Said("   5 total mines destroyed."));

  struct Case {
    int16_t sector;
    int16_t total;
  };
  for (Case c : {Case{456, 12}, Case{457, 7}}) {
    NewLine();
    const std::string typed = std::to_string(c.sector) + "\r";
    line->When("C", Launch(2));
    line->When("Y", kWhich);
    line->When(typed, "\r\nYour disruptor destroyed 7 mines!\r\n" + std::string(kComputer));
    line->When("W", "W\r\nYou do not have any Mine Disruptors.\r\n" + std::string(kComputer));
    line->When("Q", kPrompt);
    qv::TotalMines = 5;
    qv::QuashSector = 456;
    qv::QuashMines(c.sector);
    EXPECT_EQ(qv::TotalMines, c.total) << c.sector;
    EXPECT_TRUE(Said("stopped: no disruptors left."));
  }
}

TEST_F(QuashTest, EscOrADroppedLineAtEveryWaitEndsTheCommand) {
  const Script full = {
      {"C", Launch(3)},
      {"Y", kWhich},
      {"456\r", "\r\nYour disruptor destroyed 5 mines!\r\n" + std::string(kComputer)},
      {"W", "W\r\nYou do not have any Mine Disruptors.\r\n" + std::string(kComputer)},
      {"Q", kPrompt}};
  for (bool esc : {true, false}) {
    for (size_t cut = 0; cut < full.size(); ++cut) {
      SCOPED_TRACE((esc ? "ESC after rule " : "line drops after rule ") + std::to_string(cut));
      FreshCase();
      Play(Script(full.begin(), full.begin() + static_cast<long>(cut)));
      line->KeepOpen(esc);
      if (esc) console.PushKeys("\x1b");
      qv::QuashMines(456);
      const std::string& out = console.output();
      const size_t summary = out.find("Quash: ");
      ASSERT_NE(summary, std::string::npos) << out;
      EXPECT_NE(out.find(esc ? "ESC" : "the line closed", summary), std::string::npos) << out;
    }
  }
}

// Keys that show up only once a window of ms has been waited.
class WindowConsole : public RecordingConsole {
 public:
  WindowConsole(qv::TestClock* clock, int ms) : clock_(clock), ms_(ms) {}
  bool KeyPressed() override {
    bool waited = false;
    for (int d : clock_->delays()) waited |= d == ms_;
    return waited && RecordingConsole::KeyPressed();
  }

 private:
  qv::TestClock* clock_;
  int ms_;
};

// ESC in the window after a disruptor: the game is at its computer prompt,
// which the command still leaves.
TEST_F(QuashTest, EscInTheWindowStopsAndLeavesTheComputer) {
  WindowConsole keys(&clock, 1500);
  qv::SetConsole(&keys);
  keys.PushKeys("\x1b");
  line->When("C", Launch(3));
  line->When("Y", kWhich);
  line->When("456\r", "\r\nYour disruptor destroyed 5 mines!\r\n" + std::string(kComputer));
  line->When("Q", kPrompt);
  qv::QuashMines(456);
  qv::SetConsole(&console);
  EXPECT_EQ(line->pending_rules(), 0u);
  EXPECT_EQ(line->sent(), "CWY456\rQ");
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_NE(keys.output().find("Quash: 5 mines destroyed in sector 456; stopped: ESC."),
            std::string::npos)
      << keys.output();
  EXPECT_EQ(qv::ComputerOn, 0);
}

TEST_F(QuashTest, CountsBeyondSixteenBitsStopAtTheMost) {
  line->When("C", Launch(3));
  line->When("Y", kWhich);
  line->When("456\r", "\r\nYour disruptor destroyed 70000 mines!\r\n" + std::string(kComputer));
  line->When("W", "W\r\nYou do not have any Mine Disruptors.\r\n" + std::string(kComputer));
  line->When("Q", kPrompt);
  qv::QuashMines(456);
  EXPECT_EQ(qv::TotalMines, 32767);
}

TEST_F(QuashTest, TypedSectorOutsideTheUniverseSendsNothing) {
  for (const char* typed : {"1001\r", "0\r", "\x1b"}) {
    SCOPED_TRACE(typed);
    FreshCase();
    console.PushKeys(typed);
    qv::QuashMines(qv::CurrSector);
    EXPECT_EQ(line->sent(), "");
  }
}

}  // namespace
