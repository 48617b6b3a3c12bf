/*
 * Drives MakeTrade through scripted port dialogues and checks the keys it types, its result and
 * the global trading state it leaves. Each test sets port classes, cargo and command letter in the
 * qv globals, then lists the game's replies as pairs of awaited key and text. Replies to a
 * repeated key such as Enter are used in the order they were added, so the script must follow the
 * dialogue's own order. Because the globals outlive a dialogue, tests that loop over cases call
 * Fresh before each one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "automation/haggle.h"
#include "automation/trade.h"
#include "database/datafile.h"
#include "database/run_options.h"
#include "database/sectors.h"
#include "port_script.h"
#include "session/game_state.h"
#include "trade_fixture.h"

namespace {

using namespace qvtest;

// Row order matches the class letters B, S, S: the port buys Fuel Ore and sells Organics and
// Equipment.
const ReportRow kBss[3] = {
    {"Buying", 2300, 100, 20}, {"Selling", 1200, 87, 0}, {"Selling", 800, 45, 0}};

class PortTradeTest : public TradeTest {
 protected:
  void SetUp() override {
    TradeTest::SetUp();
    Prepare();
  }
  // Database, sectors 10 and 20, haggling off so that every deal is one Enter.
  void Prepare() {
    MakeDatabase();
    qv::HaggleOn = 0;
    // Both start at sector 10; tests that need a partner port point InputSector at 20.
    qv::CurrSector = qv::InputSector = 10;
    qv::Command = 't';
    // The word "empty" stands for no cargo, and the tests compare against it after a sale that is
    // not followed by a purchase.
    std::strcpy(qv::CurrProduct, "empty");
  }
  // Replaces the base version so that a reset in mid-test also restores the settings made by
  // Prepare, not only the base state.
  void Fresh() {
    TradeTest::Fresh();
    Prepare();
  }
  // Copies without a length check, so the class must be a short literal that fits PortType.
  void Port(int16_t sector, const char* cls) { std::strcpy(qv::Sectors[sector].PortType, cls); }
  // The port's screen after "P T", up to the first question.
  void Opens(const std::string& after_report, const ReportRow (&rows)[3] = kBss) {
    // The default rows describe a BSS port even when a test gives the sector another class; those
    // tests rest on the questions scripted after the report. The 239 turns printed here are what
    // CurrTurn is checked against.
    line->When("PT", CommerceReport(239, rows) + after_report);
  }
};

TEST_F(PortTradeTest, SellsTheCargoAndBuysTheDearestProduct) {
  Port(10, "BSS");
  std::strcpy(qv::CurrProduct, "Fuel Ore");
  qv::SaveBbsOtherOn = 2;
  // No holds are empty while the 20 units are aboard; the status after the sale shows 20, which is
  // then the default lot of the purchase.
  Opens(Status(0) + SellQuestion("Fuel Ore", 20));
  line->When("\r", PortBuys(300));
  line->When("\r", Status(20) + BuyQuestion("Organics", 20));
  // Organics is declined with 0 because the lower-case command holds out for Equipment, which this
  // port also sells.
  line->When("0\r", BuyQuestion("Equipment", 20));
  line->When("\r", PortSells(560));
  line->When("\r", Status(0) + kCommandPrompt);
  EXPECT_EQ(qv::MakeTrade(10), 1);
  // After PT come Enter for the lot, Enter for 300, 0 for Organics, Enter for the Equipment lot
  // and Enter for 560.
  EXPECT_EQ(line->sent(), "PT\r\r0\r\r\r");
  EXPECT_STREQ(qv::CurrProduct, "Equipment");
  EXPECT_EQ(qv::BoughtFor, 560);
  EXPECT_EQ(qv::SuccessOn, 1);
  EXPECT_EQ(qv::CurrTurn, 239);
  // One character per product, in tens of percent: 87 gives '8', 45 gives '4', and 100 gives ':',
  // the character after '9'.
  EXPECT_EQ(std::string(qv::Sectors[10].Percentage), ":84");
  // Level 2 keeps the percentages but not the quantities in the sector record, while the Product
  // table checked next is filled from the report.
  EXPECT_EQ(qv::Sectora[10].Quantities[0], 0);
  EXPECT_EQ(qv::Product[1].Percent, 87);
  EXPECT_EQ(qv::Product[2].Quantity, 800);
}

// Levels 0 and 1 keep nothing, 2 adds the percentages and 3 the quantities too. PortReportOn keeps
// both even at level 0, as the last row shows.
TEST_F(PortTradeTest, CommerceReportIsKeptByTheSavingLevel) {
  const struct {
    int16_t level, port_report;
    const char* percentage;
    uint16_t fuel_quantity;
  } cases[] = {{0, 0, "   ", 0},
               {1, 0, "   ", 0},
               {2, 0, ":84", 0},
               {3, 0, ":84", 2300},
               {0, 1, ":84", 2300}};
  for (const auto& c : cases) {
    Fresh();
    Port(10, "BSS");
    qv::SaveBbsOtherOn = c.level;
    qv::PortReportOn = c.port_report;
    // The port has nothing to offer, so the result is 0, yet the report read before that point
    // must already be stored.
    Opens(kNothingToTrade + Status(20));
    EXPECT_EQ(qv::MakeTrade(10), 0);
    EXPECT_EQ(std::string(qv::Sectors[10].Percentage), c.percentage) << c.level;
    EXPECT_EQ(qv::Sectora[10].Quantities[0], c.fuel_quantity) << c.level;
  }
}

// Buying with empty holds: port class, command letter, the questions the port
// asks in order with the answer expected to each, and the product bought.
struct BuyCase {
  const char* cls;
  // Lower-case 't' waits for the last product the port sells, upper-case 'T' takes the first one
  // asked.
  char command;
  std::vector<std::pair<const char*, const char*>> questions;
  const char* bought;
};

// Both sectors are 10 here, so no partner port narrows the choice and only the class and the
// command letter decide.
TEST_F(PortTradeTest, BuyingChoiceFollowsTheCommandLetter) {
  const BuyCase cases[] = {
      {"SSS", 't', {{"Fuel Ore", "0\r"}, {"Organics", "0\r"}, {"Equipment", "\r"}}, "Equipment"},
      {"SSS", 'T', {{"Fuel Ore", "\r"}}, "Fuel Ore"},
      {"SBB", 't', {{"Fuel Ore", "\r"}}, "Fuel Ore"},
      {"BSS", 't', {{"Organics", "0\r"}, {"Equipment", "\r"}}, "Equipment"},
      {"BSS", 'T', {{"Organics", "\r"}}, "Organics"},
      {"SSB", 't', {{"Fuel Ore", "0\r"}, {"Organics", "\r"}}, "Organics"},
      {"SBS", 't', {{"Fuel Ore", "0\r"}, {"Equipment", "\r"}}, "Equipment"},
      {"BSB", 't', {{"Organics", "\r"}}, "Organics"},
  };
  for (const BuyCase& c : cases) {
    Fresh();
    Port(10, c.cls);
    qv::Command = c.command;
    std::string expected = "PT";
    // The port puts its first question right after the report, so this one belongs to the reply to
    // PT; each later question is the reply to the answer before it.
    std::string first = BuyQuestion(c.questions[0].first, 20);
    Opens(Status(20) + first);
    // For SSS with 't' the answers are 0, 0 and Enter, and the price takes one more Enter, so the
    // expected keys are PT0\r0\r\r\r.
    for (size_t i = 0; i < c.questions.size(); ++i) {
      const char* answer = c.questions[i].second;
      expected += answer;
      if (i + 1 < c.questions.size()) {
        line->When(answer, BuyQuestion(c.questions[i + 1].first, 20));
      } else {
        line->When(answer, PortSells(500));
        line->When("\r", Status(0) + kCommandPrompt);
        // This Enter accepts the port's price of 500, a step the question table does not list.
        expected += "\r";
      }
    }
    EXPECT_EQ(qv::MakeTrade(10), 1) << c.cls << " " << c.command;
    EXPECT_EQ(line->sent(), expected) << c.cls << " " << c.command;
    EXPECT_STREQ(qv::CurrProduct, c.bought) << c.cls << " " << c.command;
  }
}

// A BBB port asks no purchase question, so the prompt right after the sale must end the dialogue.
// The sale alone makes the result 1, and the holds are left empty.
TEST_F(PortTradeTest, PortThatSellsNothingEndsAfterTheSale) {
  Port(10, "BBB");
  std::strcpy(qv::CurrProduct, "Organics");
  Opens(Status(0) + SellQuestion("Organics", 20));
  line->When("\r", PortBuys(400));
  line->When("\r", Status(20) + kCommandPrompt);
  EXPECT_EQ(qv::MakeTrade(10), 1);
  EXPECT_EQ(line->sent(), "PT\r\r");
  EXPECT_STREQ(qv::CurrProduct, "empty");
}

// Trading is at sector 20 and the partner at 10 sells all three products, so nothing bought here
// could be sold there. Both command letters must therefore decline each offer.
TEST_F(PortTradeTest, NothingIsBoughtWhenThePartnerSellsEverything) {
  for (char command : {'t', 'T'}) {
    Fresh();
    Port(20, "BSS");
    Port(10, "SSS");
    qv::Command = command;
    qv::InputSector = 20;
    std::strcpy(qv::CurrProduct, "Fuel Ore");
    Opens(Status(0) + SellQuestion("Fuel Ore", 20));
    line->When("\r", PortBuys(300));
    line->When("\r", Status(20) + BuyQuestion("Organics", 20));
    line->When("0\r", BuyQuestion("Equipment", 20));
    line->When("0\r", kCommandPrompt);  // no status line after the declines
    EXPECT_EQ(qv::MakeTrade(20), 1) << command;
    EXPECT_EQ(line->sent(), "PT\r\r0\r0\r") << command;
    EXPECT_STREQ(qv::CurrProduct, "empty");
  }
}

// The ship carries 15 Fuel Ore beside 20 Organics, and the partner pair lets both be sold here.
// CurrProduct names only Organics, so the Fuel Ore sale is the extra one.
TEST_F(PortTradeTest, TriplePairSellsTheSecondProductToo) {
  Port(20, "BBS");
  Port(10, "SSB");
  qv::InputSector = 20;
  std::strcpy(qv::CurrProduct, "Organics");
  qv::BoughtFor = 200;
  Opens(Status(0) + SellQuestion("Fuel Ore", 15));
  line->When("\r", PortBuys(150));
  line->When("\r", Status(15) + SellQuestion("Organics", 20));
  line->When("\r", PortBuys(400));
  // Both sales have emptied 15 + 20 = 35 holds, and the whole 35 go to Equipment.
  line->When("\r", Status(35) + BuyQuestion("Equipment", 35));
  line->When("\r", PortSells(900));
  line->When("\r", Status(0) + kCommandPrompt);
  EXPECT_EQ(qv::MakeTrade(20), 1);
  EXPECT_EQ(line->sent(), "PT\r\r\r\r\r\r");
  // The 15 units sold on the side are remembered, with index 0 for Fuel Ore, so that the same
  // amount can be bought again later.
  EXPECT_EQ(qv::TripleToBuy, 15);
  EXPECT_EQ(qv::TripleIndex, 0);
  EXPECT_EQ(qv::HopToSector, 20);
  const std::string& out = console.output();
  // The profit line pairs the 200 paid for Organics with its own sale at 400.
  EXPECT_NE(out.find("Bought for: 200   Sold for: 400"), std::string::npos);
  EXPECT_EQ(out.find("Sold for: 150"), std::string::npos);  // the side sale had no purchase
  EXPECT_STREQ(qv::CurrProduct, "Equipment");
  EXPECT_EQ(qv::BoughtFor, 900);
}

TEST_F(PortTradeTest, PlannedPurchasesAreTypedAtTheirQuestion) {
  // The second product of a triple pair, bought back where it is sold.
  Port(10, "SSB");
  Port(20, "BBS");
  qv::InputSector = 20;
  // Starts from a remembered side lot: 15 units of product 0, Fuel Ore, due at sector 10.
  qv::TripleToBuy = 15;
  qv::TripleIndex = 0;
  qv::HopToSector = 10;
  Opens(Status(35) + BuyQuestion("Fuel Ore", 35));
  // The planned amount is typed out instead of accepting the default of 35, which leaves 35 - 15 =
  // 20 holds for the main product.
  line->When("15\r", PortSells(150));
  line->When("\r", Status(20) + BuyQuestion("Organics", 20));
  line->When("\r", PortSells(500));
  line->When("\r", Status(0) + kCommandPrompt);
  EXPECT_EQ(qv::MakeTrade(10), 1);
  EXPECT_EQ(line->sent(), "PT15\r\r\r\r");
  // The plan must be cleared once carried out, or a later visit would buy the side lot again.
  EXPECT_EQ(qv::TripleToBuy, 0);
  EXPECT_EQ(qv::HopToSector, 0);
  // The main product is the one recorded as cargo, not the Fuel Ore bought on the side.
  EXPECT_STREQ(qv::CurrProduct, "Organics");

  // Fuel Ore for the TransWarp hops.
  Fresh();
  Port(10, "SBB");
  // Without this plan a bare Enter would take all 20 holds of Fuel Ore at an SBB port; with it
  // only 6 are bought and 14 stay empty.
  qv::FuelToBuy = 6;
  Opens(Status(20) + BuyQuestion("Fuel Ore", 20));
  line->When("6\r", PortSells(50));
  line->When("\r", Status(14) + kCommandPrompt);
  EXPECT_EQ(qv::MakeTrade(10), 1);
  EXPECT_EQ(line->sent(), "PT6\r\r");
  EXPECT_EQ(qv::FuelToBuy, 0);
}

// On its own, 'T' takes Organics at a BSS port. Here the SSB partner sells Organics too and buys
// only Equipment, so the first offer has to be declined.
TEST_F(PortTradeTest, SsbBssPairSkipsOrganicsAtTheBssPort) {
  Port(10, "BSS");
  Port(20, "SSB");
  qv::InputSector = 20;
  qv::Command = 'T';
  Opens(Status(20) + BuyQuestion("Organics", 20));
  line->When("0\r", BuyQuestion("Equipment", 20));
  line->When("\r", PortSells(900));
  line->When("\r", Status(0) + kCommandPrompt);
  EXPECT_EQ(qv::MakeTrade(10), 1);
  EXPECT_STREQ(qv::CurrProduct, "Equipment");
}

// Dialogues that end without a trade, and must end rather than wait.
struct EndCase {
  // Not only a label: a name containing "broken off" also switches haggling on for the case.
  const char* name;
  const char* cls;
  const char* carried;
  std::string after_request;  // the game's reply to "P T"
  // Key and reply pairs that follow the opening text; an empty list means the dialogue ends
  // without a further key.
  std::vector<std::pair<std::string, std::string>> replies;
  std::string sent;
  int16_t result;
  // Cargo expected at the end: a refused sale or purchase leaves it as it was, a completed sale
  // turns it to "empty".
  const char* carried_after;
};

TEST_F(PortTradeTest, DialoguesEndAtEveryRefusal) {
  // Shared opening for the cases that get as far as a report; the first three cases end before one
  // is shown.
  const std::string report = CommerceReport(239, kBss);
  const EndCase cases[] = {
      {"no port", "BSS", "empty", "\r\nThere is no port in this sector!\r\n", {}, "PT", 0, "empty"},
      {"no turns", "BSS", "empty", "\r\nYou don't have any turns left.\r\n", {}, "PT", 0, "empty"},
      {"no commerce report",
       "BSS",
       "empty",
       "\r\n<Port>\r\nDocking...\r\nOne turn deducted, 9 turns left.\r\nYou can buy:\r\n"
       "A  Cargo holds     :    600 credits / next hold\r\n" +
           std::string(kCommandPrompt),
       {},
       "PT",
       0,
       "empty"},
      {"nothing to trade",
       "BSS",
       "empty",
       report + kNothingToTrade + Status(20),
       {},
       "PT",
       0,
       "empty"},
      {"nothing to trade, status line first",
       "SSS",
       "Organics",
       report + Status(20) + kNothingToTrade + kCommandPrompt,
       {},
       "PT",
       0,
       "Organics"},
      {"port only sells the cargo",
       "BSS",
       "Organics",
       report + Status(0) + BuyQuestion("Organics", 0),
       {{"0\r", BuyQuestion("Equipment", 0)}, {"0\r", kCommandPrompt}},
       "PT0\r0\r",
       0,
       "Organics"},
      {"port full: cargo never asked",
       "BBS",
       "Organics",
       report + Status(0) + BuyQuestion("Equipment", 0),
       {{"0\r", kCommandPrompt}},
       "PT0\r",
       0,
       "Organics"},
      {"no question at all",
       "BBS",
       "Organics",
       report + Status(0) + kCommandPrompt,
       {},
       "PT",
       0,
       "Organics"},
      {"sale broken off",
       "BSS",
       "Fuel Ore",
       report + Status(0) + SellQuestion("Fuel Ore", 20),
       {{"\r", PortBuys(300)},
        {"\r", "\r\nWe're not interested.\r\n" + std::string(kCommandPrompt)}},
       "PT\r342\r",
       0,
       "Fuel Ore"},
      {"purchase broken off",
       "SBB",
       "empty",
       report + Status(20) + BuyQuestion("Fuel Ore", 20),
       {{"\r", PortSells(300)}, {"\r", "\r\nGet lost...\r\n" + std::string(kCommandPrompt)}},
       "PT\r258\r",
       0,
       "empty"},
      {"sale, then nothing offered",
       "BSS",
       "Fuel Ore",
       report + Status(0) + SellQuestion("Fuel Ore", 20),
       {{"\r", PortBuys(300)}, {"\r", Status(20) + kCommandPrompt}},
       "PT\r\r",
       1,  // the sale is a trade
       "empty"},
  };
  for (const EndCase& c : cases) {
    Fresh();
    Port(10, c.cls);
    std::strcpy(qv::CurrProduct, c.carried);
    // A dialogue that waited past its end would read the tail as well.
    const std::string tail = "\r\nTAIL\r\n";
    // The tail has to follow the last text the game sends, which is the opening itself when no
    // reply is scripted.
    if (c.replies.empty()) {
      line->When("PT", c.after_request + tail);
    } else {
      line->When("PT", c.after_request);
      for (size_t i = 0; i < c.replies.size(); ++i)
        line->When(c.replies[i].first,
                   c.replies[i].second + (i + 1 == c.replies.size() ? tail : ""));
    }
    // Accepting the port's own price cannot be refused: a port breaks off a haggle.
    qv::HaggleOn = std::string(c.name).find("broken off") != std::string::npos;
    // With haggling on, the port's 300 is answered by 342 when selling and 258 when buying, 42 to
    // the ship's favour each way. The rule for Enter still matches, because it answers the key
    // that ends the number.
    EXPECT_EQ(qv::MakeTrade(10), c.result) << c.name;
    // Finding the marker now shows that MakeTrade left it unread; had it waited for more text, the
    // marker would be gone.
    EXPECT_EQ(qv::WaitFor("TAIL"), 1) << c.name << ": read past its end";
    EXPECT_EQ(line->sent(), c.sent) << c.name;
    EXPECT_STREQ(qv::CurrProduct, c.carried_after) << c.name;
  }
}

TEST_F(PortTradeTest, EscAtEveryStageEndsTheDialogue) {
  // The whole dialogue, cut after each of its game turns.
  const std::vector<std::pair<std::string, std::string>> turns = {
      {"PT", CommerceReport(239, kBss).substr(0, 200)},
      {"", CommerceReport(239, kBss).substr(200) + Status(0) + SellQuestion("Fuel Ore", 20)},
      {"\r", PortBuys(300)},
      {"\r", Status(20) + BuyQuestion("Organics", 20)},
      {"0\r", BuyQuestion("Equipment", 20)},
      {"\r", PortSells(560)},
  };
  // Seven rounds, 0 to 6: the first scripts no reply at all, the last uses each entry of the
  // table.
  for (size_t cut = 0; cut <= turns.size(); ++cut) {
    Fresh();
    Port(10, "BSS");
    std::strcpy(qv::CurrProduct, "Fuel Ore");
    std::string pending;
    for (size_t i = 0; i < cut; ++i) {
      if (turns[i].first.empty())
        pending += turns[i].second;
      else
        line->When(turns[i].first, pending + turns[i].second), pending.clear();
    }
    if (!pending.empty()) line->When("PT", pending);
    // An unfinished dialogue must report 0 and must not count as a success, wherever it stopped.
    EXPECT_EQ(qv::MakeTrade(10), 0) << "cut " << cut;
    EXPECT_EQ(qv::SuccessOn, 0) << "cut " << cut;
    // Until the port agrees to the sale the goods stay aboard.
    if (cut < 4) {
      EXPECT_STREQ(qv::CurrProduct, "Fuel Ore") << "cut " << cut;
    }
  }
}

TEST_F(PortTradeTest, EscKeyStopsTheDialogue) {
  Port(10, "BSS");
  // The line stays open, so the wait for a question after the report can end only through the ESC
  // key pushed below.
  line->KeepOpen(true);
  line->When("PT", CommerceReport(239, kBss));
  console.PushKeys("\x1b");
  EXPECT_EQ(qv::MakeTrade(10), 0);
}

// Trading is at an SBS port in sector 20, which buys only Organics. What to steal depends on
// whether Organics was just sold and on whether the partner at 10 buys it.
TEST_F(PortTradeTest, SellStealHandsTheProductToTheStealStep) {
  const struct {
    const char* carried;
    const char* cls_other;
    const char* steal;
  } cases[] = {
      {"Organics", "BBS", "Organics"},  // the partner buys what was sold: steal it back
      {"Organics", "SSB", "Equipment"},
      {"empty", "BBS", "Equipment"},  // nothing sold: the product the port offers
  };
  for (const auto& c : cases) {
    Fresh();
    Port(20, "SBS");
    Port(10, c.cls_other);
    qv::InputSector = 20;
    qv::Command = 's';
    std::strcpy(qv::CurrProduct, c.carried);
    std::string sent = "PT";
    // With cargo the dialogue opens with a sale, costing two Enters for lot and price; without it
    // the first question is already a purchase.
    if (std::strcmp(c.carried, "empty") != 0) {
      Opens(Status(0) + SellQuestion("Organics", 20));
      line->When("\r", PortBuys(400));
      line->When("\r", Status(20) + BuyQuestion("Fuel Ore", 20));
      sent += "\r\r";
    } else {
      Opens(Status(20) + BuyQuestion("Fuel Ore", 20));
    }
    // Both purchases are declined so that the holds stay empty for the steal that follows.
    line->When("0\r", BuyQuestion("Equipment", 20));
    line->When("0\r", kCommandPrompt);
    sent += "0\r0\r";
    // The steal step: the product's key, the lot offered taken as it is.
    const char key = c.steal[0] == 'O' ? '2' : '3';
    line->When("PR", "\r\nOne turn deducted, 238 turns left.\r\nSecurity is light. [Pause]");
    line->When("\r ", "\rDo you want to (R)ob credits or (S)teal product? (?=Help) ? ");
    line->When("S", "S\r\nWhich product do you want to steal (1-3)? ");
    line->When(std::string(1, key), "\r\nHow many holds do you want to steal [20]? ");
    line->When("\r", std::string("\r\nSuccess! You got away with 20 holds.\r\n") + kCommandPrompt);
    // The steal keys join the port keys in one string, which shows that the theft starts only
    // after the port dialogue is over.
    sent += std::string("PR\r S") + key + "\r";
    EXPECT_EQ(qv::MakeTrade(20), 1) << c.carried << " " << c.cls_other;  // the steal step's result
    EXPECT_EQ(line->sent(), sent) << c.carried << " " << c.cls_other;
    EXPECT_STREQ(qv::CurrProduct, c.steal) << c.carried << " " << c.cls_other;
  }
}

// The lot haggled over is always this sale's own; the sell/steal cycle keeps
// the largest lot by value (not by the length of its text) in OldHolds.
TEST_F(PortTradeTest, LotIsTheSalesOwnAndSellStealKeepsTheLargest) {
  struct Case {
    char command;
    const char* old_holds;
    const char* kept;
  };
  // The last case tells values from text: 9 is less than 50, though "9" sorts after "50". With 's'
  // and 120 the older lot is larger and stays, and with 't' OldHolds is left alone.
  for (Case c : {Case{'t', "120", "120"}, Case{'s', "120", "120"}, Case{'s', "9", "50"}}) {
    SCOPED_TRACE(std::string(1, c.command) + " " + c.old_holds);
    Fresh();
    Port(10, "BBB");
    qv::Command = c.command;
    std::strcpy(qv::OldHolds, c.old_holds);
    std::strcpy(qv::CurrProduct, "Organics");
    Opens(Status(0) + SellQuestion("Organics", 50));
    line->When("\r", PortBuys(400));
    line->When("\r", Status(50) + kCommandPrompt);
    qv::MakeTrade(10);
    // The lot is 50 in each case, although OldHolds may say 120 and the scripted agreement
    // mentions 20 units.
    EXPECT_EQ(qv::NumHolds, 50);
    EXPECT_STREQ(qv::OldHolds, c.kept);
  }
}

}  // namespace
