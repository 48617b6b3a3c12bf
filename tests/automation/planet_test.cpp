// The planet cycles against scripted game text: leaving and landing, Terra,
// the citadel, and the cycles' words at the end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "automation/planet_ops.h"
#include "database/run_options.h"
#include "database/sectors.h"
#include "navigation/search_state.h"
#include "port_script.h"
#include "session/game_state.h"
#include "trade_fixture.h"

namespace qvtest {
namespace {

using namespace qv;

constexpr char kPlanetPrompt[] = "\r\nPlanet command (?=help) [D] ";
const std::string kHome = "Home Base";

// The same prompt text as the game writes it after each step, with the sector the ship is in.
std::string Prompt(int sector) {
  return "\r\nCommand [TL=00:00:00]:[" + std::to_string(sector) + "] (?=Help)? : ";
}
// Always ends at the prompt of sector 234, the home sector of these tests, so it fits only a
// departure from there.
std::string BlastOff(const std::string& name) {
  return "\r\nBlasting off from " + name + "\r\n" + Prompt(234);
}
std::string Warped(int sector) {
  return "\r\nWarping to Sector " + std::to_string(sector) + "\r\n" + Prompt(sector);
}
// The landing list of sector 234, the entries as the game writes them.
std::string LandingList(std::initializer_list<std::string> entries) {
  std::string s =
      "\r\n<Preparing ship to land on planet surface>\r\n\r\n  Registry# and Planet Name"
      "        Level\r\n  ----------------------------------------\r\n";
  // The indent is added here, so an entry starts at its "<" and carries its own spacing before the
  // level or the owner.
  for (const std::string& e : entries) s += "   " + e + "\r\n";
  return s + "\r\nLand on which planet <Q to abort> ? ";
}
std::string Landed(int number, const std::string& name) {
  return "\r\nLanding sequence engaged...\r\n\r\nPlanet #" + std::to_string(number) +
         " in sector 234: " + name + "\r\n" + kPlanetPrompt;
}

// Puts the ship in sector 234 with empty holds and a limit of one cycle, so that a cycle command
// ends by itself after a single scripted round. Tests change Sectors, HaltCycle or Command after
// SetUp or Again, because both build the database and set the defaults first.
class PlanetTest : public TradeTest {
 protected:
  void SetUp() override {
    TradeTest::SetUp();
    MakeDatabase();
    CurrSector = 234;
    QuitChar = 'Q';
    HaltCycle = 1;
    std::strcpy(CurrProduct, "empty");
  }
  // The start of SetUp again, with a new line, for one case of a table.
  void Again() {
    Fresh();
    console.ClearOutput();
    MakeDatabase();
    CurrSector = 234;
    QuitChar = 'Q';
    HaltCycle = 1;
    std::strcpy(CurrProduct, "empty");
  }
  void TearDown() override {
    // The remembered planet name and number would otherwise reach the next test, which could then
    // type a number without reading the list.
    ResetPlanetState();
    TradeTest::TearDown();
  }
  // The program's words, a line broken after a semicolon joined again.
  bool Said(const std::string& text) const {
    std::string out = console.output();
    for (size_t at; (at = out.find(";\n")) != std::string::npos;) out.replace(at, 2, "; ");
    return out.find(text) != std::string::npos;
  }
};

// LeavePlanet takes the name from the "Blasting off from" text and LandOnPlanet looks for it in
// the landing list. "Home Basement" must not pass for "Home Base", but a level or an owner in
// brackets after the name does no harm. A name that is not found is answered Q and gives 0.
TEST_F(PlanetTest, LandingFindsTheHomePlanet) {
  const std::string long_name(45, 'N');
  struct Case {
    const char* name;
    std::string planet;   // as "Blasting off from" names it
    std::string landing;  // the game's answer to "L"
    const char* typed;    // after "L"
    // The number stays 0 when the game lands at once, although its text says Planet #3: only a
    // choice from the list sets it.
    int16_t result, number;
  } cases[] = {
      {"one planet: landed at once", kHome, Landed(3, kHome), "", 1, 0},
      {"a list", kHome,
       LandingList({"<  2> Other Rock                 Level 0",
                    "<  3> Home Base                  Level 2"}),
       "3\r", 1, 3},
      {"the name with its owner", kHome,
       LandingList({"<  2> Home Basement              Level 0",
                    "<  7> Home Base [Jo Tester]      Level 2"}),
       "7\r", 1, 7},
      {"a name not in the list", kHome, LandingList({"<  2> Other Rock          None"}), "Q", 0, 0},
      {"a name of 45 characters", long_name, LandingList({"<  4> " + long_name + "  Level 1"}),
       "4\r", 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Again();
    // Without this the number found in one case could be typed in the next without a look at the
    // list.
    ResetPlanetState();
    line->When("Q", BlastOff(c.planet));
    line->When("L", c.landing);
    // Landing at once needs no further key, and a rule for it would stay pending. A failed search
    // expects the prompt after Q instead of a landing.
    if (*c.typed) line->When(c.typed, c.result ? Landed(c.number, c.planet) : Prompt(234));
    ASSERT_EQ(LeavePlanet(), 1);
    // The name of 45 characters tests the size of the buffer: the text and its terminating zero
    // must both fit.
    EXPECT_LE(std::strlen(PlanetName), sizeof PlanetName - 1);
    EXPECT_EQ(LandOnPlanet(), c.result) << PlanetName << "|" << NextPlanet;
    EXPECT_EQ(line->sent(), std::string("QL") + c.typed);
    EXPECT_EQ(OnPlanetNumber, c.number);
    EXPECT_EQ(line->pending_rules(), 0u);
  }
}

// Three departures share one script, and the lists are set so that a wrong choice leaves a rule
// pending.
TEST_F(PlanetTest, KnownNumberIsTypedAndANewPlanetForgetsIt) {
  line->When("Q", BlastOff(kHome));
  line->When("L", LandingList({"<  3> Home Base    Level 2"}));
  line->When("3\r", Landed(3, kHome));
  // The same planet again: the number is typed without reading the list.
  line->When("Q", BlastOff(kHome));
  // Home Base is missing here and number 3 bears another name, so only the remembered number can
  // lead to "3\r".
  line->When("L", LandingList({"<  9> Decoy", "<  3> Other"}));
  line->When("3\r", Landed(3, kHome));
  // Another planet: its number is looked up again.
  line->When("Q", BlastOff("Far Rock Level 1"));
  // Number 3 is on offer again, so a number kept from the first planet would be typed in place of
  // 5.
  line->When("L", LandingList({"<  3> Home Base", "<  5> Far Rock   Level 1"}));
  line->When("5\r", Landed(5, "Far Rock"));
  for (int16_t number : {3, 3, 5}) {
    ASSERT_EQ(LeavePlanet(), 1);
    ASSERT_EQ(LandOnPlanet(), 1);
    EXPECT_EQ(OnPlanetNumber, number);
  }
  // The name is kept without its blanks and without the level that followed it.
  EXPECT_STREQ(PlanetName, "FarRock");
  EXPECT_EQ(line->pending_rules(), 0u);
}

// One /C cycle: leave, sector 1, Terra, back, the colonists into area 2; the
// rules in order, what the program sends and the game's answer.
std::vector<std::pair<std::string, std::string>> ColonizeRules(const std::string& terra) {
  return {
      {"D", kPlanetPrompt},
      {"Q", BlastOff(kHome)},
      {"1\r", Warped(1)},
      {"L", terra},
      {" ", "\r\n[Pause]\r\nDo you wish to (L)eave or (T)ake Colonists? [T] "},
      {"T\r",
       "T\r\nHow many groups of Colonists do you want to take ([125] empty holds) ? \r\n"
       "The Colonists file aboard your ship.\r\n" +
           Prompt(1)},
      {"234", Warped(234)},
      {"L", Landed(3, kHome)},
      {"S\rL2\r",
       "\r\n[Pause]\r\n(L)eave or (T)ake Colonists? [T] L\r\nWhich Production? (1-3) 2\r\n"
       "How many groups of Colonists do you want to leave ([125] on board) ? \r\n" +
           std::string(kPlanetPrompt)},
  };
}
void ColonizeScript(ScriptedLine* line, const std::string& terra) {
  for (const auto& [sent, reply] : ColonizeRules(terra)) line->When(sent, reply);
}

TEST_F(PlanetTest, ColonistsFromTerraWithAndWithoutOtherPlanets) {
  struct Case {
    const char* name;
    std::string terra;
    const char* typed;
  } cases[] = {
      {"Terra alone", "\r\nLanding on Terra...  <Land on Terra>\r\n", "L "},
      {"other planets in sector 1",
       "\r\n  Registry# and Planet Name\r\n   <  1> Terra\r\n   <  6> Fed Rock\r\n"
       "Land on which planet <Q to abort> ? ",
       "L1\r "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Again();
    // The key chooses the production area, 2 for Organics, and comes back in the "L2\r" of the
    // last rule.
    console.PushKeys("2");
    ColonizeScript(line, c.terra);
    Colonize(234);
    EXPECT_EQ(line->pending_rules(), 0u) << line->sent();
    // With other planets in sector 1 the number of Terra must be typed before the pause is
    // answered. The script has no rule for "1\r", so the two cases differ only in this check.
    EXPECT_NE(line->sent().find(c.typed), std::string::npos) << line->sent();
    EXPECT_EQ(LastPlanetTally.colonists, 125);
    EXPECT_EQ(LastPlanetTally.cycles, 1);
    // The colonists fill the holds on the way back; once they are left on the planet the holds
    // must count as empty again.
    EXPECT_STREQ(CurrProduct, "empty");
    EXPECT_TRUE(Said("Halt cycle reached.  Colonizing halted."));
    EXPECT_TRUE(
        Said("Colonizing: 1 cycle, 125 colonist groups left in the Organics area; "
             "stopped: halt cycle reached."));
  }
}

// The limit is checked before the first cycle: with 0 not even the D that looks at the planet is
// sent.
TEST_F(PlanetTest, HaltCycleZeroRunsNoCycle) {
  HaltCycle = 0;
  console.PushKeys("1");
  Colonize(234);
  EXPECT_EQ(line->sent(), "");
  EXPECT_TRUE(Said("Halt cycle reached.  Colonizing halted."));
}

// Sector 500 has neither a fighter nor a port in the test database. Colonizing asks for a fighter,
// while shield buying would also accept a class 0 or 9 port, hence the two different messages.
TEST_F(PlanetTest, RelayWithoutFightersIsRefusedBeforeAnythingIsSent) {
  Colonize(500);
  PurchaseShields(500);
  EXPECT_EQ(line->sent(), "");
  EXPECT_TRUE(Said("Sector 500 does not contain a fighter."));
  EXPECT_TRUE(Said("Sector 500 does not contain a fighter or a class 0 or 9 port."));
}

TEST_F(PlanetTest, EscInSectorOneStopsWithTheReminder) {
  console.PushKeys("1");
  line->When("D", kPlanetPrompt);
  line->When("Q", BlastOff(kHome));
  line->When("1\r", Warped(1));
  // ESC arrives during the two seconds in sector 1.
  struct EscAfterLeaving : RecordingConsole {
    ScriptedLine* line;
    bool KeyPressed() override {
      return line->sent().find("1\r") != std::string::npos && RecordingConsole::KeyPressed();
    }
  } keys;
  // Must be set before the console is installed, since KeyPressed reads the line through this
  // pointer.
  keys.line = line;
  keys.PushKeys("1\x1b");
  SetConsole(&keys);
  Colonize(234);
  // The local console ends with this test, so the fixture's own has to be back in place before
  // that.
  SetConsole(&console);
  EXPECT_EQ(line->sent(), "DQ1\r");
  EXPECT_NE(keys.output().find("You must return to the originating planet before entering the "
                               "/C command again."),
            std::string::npos);
  EXPECT_NE(keys.output().find("stopped: ESC in sector 1."), std::string::npos);
  EXPECT_EQ(CurrSector, 1) << "where the ship stopped";
}

// The shield dialogue at a class 0 port and in the citadel.
void ShieldScript(ScriptedLine* line, const std::string& citadel_prompt, const std::string& max) {
  line->When("D", kPlanetPrompt);
  line->When("Q", BlastOff(kHome));
  line->When("77", Warped(77));
  line->When("PT ",
             "\r\n<Port>\r\nYou can buy:\r\n\r\nWhich item do you wish to buy? (A,B,C,Q,?) ");
  line->When("C", "C\r\nHow many shield points do you want to buy (Max " + max + ") [0]? ");
  line->When("\r", "\r\nWhich item do you wish to buy? (A,B,C,Q,?) ");
  line->When("Q", Prompt(77));
  line->When("234", Warped(234));
  line->When("L", Landed(3, kHome));
  line->When("C ", "\r\n<Enter Citadel>\r\nCitadel command (?=help) ");
  line->When("GT",
             "\r\nTransfer To (T) or From (F) the planet? T\r\nYou have 250 shield points "
             "aboard.\r\nHow many tens of shields do you want to transfer? ");
  line->When("25\r", "\r\nThe planet now has 250 shield points.\r\n" + citadel_prompt);
  line->When("Q", kPlanetPrompt);
}

// The prompt after the transfer comes with "help" or "Help". A reader that knew only one of them
// would not go on to the Q that leaves the citadel.
TEST_F(PlanetTest, ShieldsIntoTheCitadelWhateverTheCaseOfItsPrompt) {
  for (const char* citadel : {"\r\nCitadel command (?=help) ", "\r\nCitadel command (?=Help) "}) {
    SCOPED_TRACE(citadel);
    Again();
    // Four bytes take the terminating zero along with the three characters. The class 0 port also
    // lets the command pass its first check, as no fighter is set there.
    std::memcpy(Sectors[77].PortType, "000", 4);
    ShieldScript(line, citadel, "250");
    PurchaseShields(77);
    EXPECT_EQ(line->pending_rules(), 0u) << line->sent();
    EXPECT_NE(line->sent().find("250\r"), std::string::npos);
    EXPECT_EQ(LastPlanetTally.shields, 250);
    EXPECT_TRUE(
        Said("Shield purchasing: 1 cycle, 250 shield points into the citadel; stopped: "
             "halt cycle reached."));
  }
}

// Passing the ship's own sector, 234, asks for a search instead of naming a port. The way is 234,
// 300, 77, and FinalSector must hold the port that was found.
TEST_F(PlanetTest, ShieldsAtTheNearestStarPort) {
  // /P: sector 77, a class 0 port two warps away, is the nearest.
  Sectora[234].WarpTo[0] = 300;
  Sectora[300].WarpTo[0] = 77;
  Sectora[300].WarpTo[1] = 234;
  std::memcpy(Sectors[77].PortType, "000", 4);
  std::memcpy(Sectors[900].PortType, "999", 4);  // unreachable
  ShieldScript(line, "\r\nCitadel command (?=help) ", "250");
  PurchaseShields(234);
  EXPECT_EQ(FinalSector, 77);
  EXPECT_EQ(line->pending_rules(), 0u) << line->sent();
  EXPECT_EQ(LastPlanetTally.shields, 250);
}

// Folded into 16 bits, 70000 would become 70000 - 65536 = 4464; the largest signed value is 32767.
// Only the purchase is checked, since the citadel text of the script still speaks of 250 points.
TEST_F(PlanetTest, ShieldCountAboveTheSixteenBitRange) {
  std::memcpy(Sectors[77].PortType, "000", 4);
  ShieldScript(line, "\r\nCitadel command (?=help) ", "70000");
  PurchaseShields(77);
  // The most is cut to 32767, not folded to 4464.
  EXPECT_NE(line->sent().find("C32767\r"), std::string::npos) << line->sent();
}

// Fuel Ore has 1200 colonists, 300 more than Organics, but only 150 holds are empty. So 150 are
// taken from area 1, the holds are full, and Equipment is not touched in spite of its larger
// number.
TEST_F(PlanetTest, LevellingTakesTheExcessUntilTheHoldsAreFull) {
  line->When("D",
             "\r\nPlanet #3 in sector 234: Home Base\r\n Item      Colonists   Daily Product"
             "   Planet Amount\r\nFuel Ore        1,200              20            500\r\n"
             "Organics         900              10            300\r\n"
             "Equipment      70,000               5            100\r\n" +
                 std::string(kPlanetPrompt));
  line->When("S\rT",
             "\r\n[Pause]\r\n(L)eave or (T)ake Colonists? [T] T\r\nTake from which Production? "
             "(1-3) ");
  line->When("1", "1\r\nHow many groups of Colonists do you want to take ([150] empty holds) ? ");
  line->When("150\r", kPlanetPrompt);
  LevelPopulation();
  // After the T, the 1 chooses the area and 150 is the amount.
  EXPECT_EQ(line->sent(), "DS\rT1150\r");
  EXPECT_EQ(line->pending_rules(), 0u);
  // Index 2 is Equipment, the third row; its 70,000 is read past the comma and held at the 16-bit
  // limit.
  EXPECT_EQ(Product[2].Population, 32767);
  EXPECT_TRUE(Said("Population levelled: 150 colonist groups taken aboard."));
}

// The script has no warp: the ship leaves, lands on the store, takes 50 holds of Fuel Ore, and
// lands at home again, all in sector 234.
TEST_F(PlanetTest, HaulingFromAPlanetThatIsAloneInItsSector) {
  line->When("D", kPlanetPrompt);
  // /5h: planet 5 is in this sector; the game lands at once when it is the
  // only one, so no number is asked for.
  DestSector = 5;
  // 2 leads to hauling a product and 1 picks Fuel Ore, which returns in "T1" and "L1".
  console.PushKeys("21");
  line->When("Q", BlastOff(kHome));
  line->When("L", Landed(5, "Store"));
  line->When("T\rT1\r", "\r\nHow many holds of Fuel Ore do you want to take ([50] empty holds) ? " +
                            std::string(kPlanetPrompt));
  line->When("Q", Prompt(234));
  line->When("L", Landed(3, kHome));
  line->When("T\rL1\r", "\r\nHow many holds of Fuel Ore do you want to leave ([50] on board) ? " +
                            std::string(kPlanetPrompt));
  Hauling(5);
  EXPECT_EQ(line->pending_rules(), 0u) << line->sent();
  EXPECT_EQ(LastPlanetTally.product, 50);
}

TEST_F(PlanetTest, HaulingShieldsFromAPlanetInAnotherSector) {
  // /5,123h: planet 5 in sector 123; three hundred shields a cycle.
  DestSector = 123;
  // The first 3 chooses shields; 30 and Enter are the amount in tens, so 300 points, within the 40
  // tens that the game offers.
  console.PushKeys("330\r");
  const std::string citadel = "\r\n<Enter Citadel>\r\nCitadel command (?=help) ";
  line->When("D", kPlanetPrompt);
  line->When("Q", BlastOff(kHome));
  line->When("123\r", Warped(123));
  line->When("L", LandingList({"<  5> Store    Level 5", "<  6> Other"}));
  line->When("5\r", Landed(5, "Store"));
  line->When("C ", citadel);
  line->When("GF",
             "\r\nThe planet has 900 shield points.\r\nTransfer To (T) or From (F) the "
             "planet? [T] F\r\nHow many tens of shields do you want to take [40] ? ");
  line->When("30\r", citadel);
  // Two rules for Q, because the first only leaves the citadel and the second leaves the planet.
  line->When("Q", kPlanetPrompt);
  line->When("Q", Prompt(123));
  line->When("234", Warped(234));
  line->When("L", Landed(3, kHome));
  line->When("C ", citadel);
  line->When("GT",
             "\r\nTransfer To (T) or From (F) the planet? [T] T\r\nYou have 300 shield "
             "points aboard.\r\nHow many tens of shields do you want to transfer [30] ? ");
  line->When("30\r", "\r\nThe planet now has 300 shield points.\r\nCitadel command (?=Help) ");
  line->When("Q", kPlanetPrompt);
  Hauling(5);
  EXPECT_EQ(line->pending_rules(), 0u) << line->sent();
  EXPECT_EQ(LastPlanetTally.shields, 300);
  // The ship must be back in its home sector, not at the store in 123.
  EXPECT_EQ(CurrSector, 234);
  EXPECT_TRUE(
      Said("Hauling: 1 cycle, 300 shield points left on the home planet; stopped: halt "
           "cycle reached."));
}

// The text breaks off inside a word and no prompt follows. The cycle must notice the closed line,
// name it as the reason and not count the unfinished round.
TEST_F(PlanetTest, LineDropInTheMiddleOfACycleEndsIt) {
  console.PushKeys("1");
  line->When("D", kPlanetPrompt);
  line->When("Q", BlastOff(kHome));
  line->When("1\r", "\r\nWarping to Sec");  // and then nothing more
  Colonize(234);
  EXPECT_TRUE(Said("stopped: the line closed."));
  EXPECT_EQ(LastPlanetTally.cycles, 0);
}

// Key 3 asks for Equipment, which the port sells by its type but has none of. The only question is
// about Fuel Ore and must be answered 0, or the holds would fill with the wrong product. The round
// is still finished and counted, with a product tally of 0.
TEST_F(PlanetTest, BuyingStopsAtThePromptWhenTheProductIsNotOffered) {
  std::memcpy(Sectors[77].PortType, "SBS", 4);
  console.PushKeys("3");
  line->When("D", kPlanetPrompt);
  line->When("Q", BlastOff(kHome));
  line->When("77", Warped(77));
  // The port is out of Equipment: it asks only about Fuel Ore.
  const ReportRow rows[3] = {{"Selling", 900, 90, 0}, {"Buying", 100, 90, 0}, {"Selling", 0, 0, 0}};
  line->When("PT", CommerceReport(200, rows) + Status(50) + BuyQuestion("Fuel Ore", 50));
  line->When("0\r", Prompt(77));
  line->When("234", Warped(234));
  line->When("L", Landed(3, kHome));
  line->When("T\rL3\r", kPlanetPrompt);
  BuyHeist(77);
  EXPECT_EQ(line->pending_rules(), 0u) << line->sent();
  EXPECT_EQ(LastPlanetTally.cycles, 1);
  EXPECT_EQ(LastPlanetTally.product, 0);
}

// The database lists a port in sector 77 but the game says there is none. The command stops there,
// so nothing may follow PT, not even the move home.
TEST_F(PlanetTest, BuyingWhereThereIsNoPortStops) {
  std::memcpy(Sectors[77].PortType, "SBS", 4);
  console.PushKeys("1");
  line->When("D", kPlanetPrompt);
  line->When("Q", BlastOff(kHome));
  line->When("77", Warped(77));
  line->When("PT", "\r\nThere is no port in this sector!\r\n" + Prompt(77));
  BuyHeist(77);
  EXPECT_TRUE(Said("stopped: the port dialogue did not end at the prompt."));
  EXPECT_EQ(line->sent(), "DQ77\rPT");
}

// ESC at each wait of a /C cycle: the game's text stops after the n-th reply,
// ESC is pressed there, and the command stops (a reader that did not give up
// would wait out its half-minute limit on the silent line).
TEST_F(PlanetTest, EscAtEveryWaitStopsTheCycle) {
  // The area key is given at once. ESC, the last key left, shows only when the line has used up
  // its rules, which places it in the wait after the n-th reply.
  struct EscOnceSilent : RecordingConsole {
    ScriptedLine* line = nullptr;
    bool KeyPressed() override {
      return RecordingConsole::KeyPressed() && (keys_left() > 1 || line->pending_rules() == 0);
    }
  };
  const std::string terra = "\r\nLanding on Terra...  <Land on Terra>\r\n";
  const auto rules = ColonizeRules(terra);
  // With nine rules n runs from 1 to 8, so the last rule is never scripted. That is why area key 1
  // can be used here although that rule expects area 2.
  for (size_t n = 1; n < rules.size(); ++n) {
    SCOPED_TRACE("ESC after reply " + std::to_string(n));
    Again();
    // Keeps the line from closing after the last reply; a closed line would end the wait by itself
    // and ESC would not be tested.
    line->KeepOpen(true);
    for (size_t i = 0; i < n; ++i) line->When(rules[i].first, rules[i].second);
    EscOnceSilent keys;
    keys.line = line;
    keys.PushKeys("1\x1b");
    SetConsole(&keys);
    const int64_t start = clock.NowMs();
    Colonize(234);
    SetConsole(&console);
    // Both keys must have been read, or the command stopped for some reason other than ESC.
    EXPECT_EQ(keys.keys_left(), 0u);
    // A move cut short still waits for the game's prompt (the move was asked
    // for), here in vain: the cycle stops all the same once it gives up.
    const bool move = rules[n].first == "1\r" || rules[n].first == "234";
    if (!move) {
      // ReadTimeout is in seconds and the clock in milliseconds, hence the factor.
      EXPECT_LT(clock.NowMs() - start, ReadTimeout * 1000) << "a reader waited out its limit";
    }
    EXPECT_NE(keys.output().find("Colonizing: 0 cycles"), std::string::npos) << keys.output();
  }
}

// Key 2 picks Organics, which comes back as "2" at the port and "L2" on the planet. After a
// success the 20 holds are brought home and the cycle limit ends the command. After a bust nothing
// is unloaded, the ship stays in 77 and the sector is marked as busted.
TEST_F(PlanetTest, HeistForThePlanetOrBusted) {
  const struct {
    const char* name;
    std::string outcome;  // after the amount
    int32_t left;         // holds left on the planet
    bool busted;
  } cases[] = {
      {"stolen", "\r\nSuccess! You got away with 20 holds of Organics.\r\n" + Prompt(77), 20,
       false},
      {"busted", "\r\nBusted! The guards grab you.\r\n" + Prompt(77), 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Again();
    Alignment = -150;
    Command = 'H';
    std::memcpy(Sectors[77].PortType, "SSB", 4);
    console.PushKeys("2");
    line->When("D", kPlanetPrompt);
    line->When("Q", BlastOff(kHome));
    line->When("77", Warped(77));
    line->When("PR", "\r\nOne turn deducted, 237 turns left.\r\nSecurity is light. [Pause]");
    line->When(" ", "\r\nDo you want to (R)ob credits or (S)teal product? (?=Help) ? ");
    line->When("S", "S\r\nWhich product do you want to steal (1-3)? ");
    line->When("2", "2\r\nHow many holds do you want to steal [20]? ");
    line->When("\r", c.outcome);
    // A bust ends the command at the port, so rules for the way home would stay pending and fail
    // the check below.
    if (!c.busted) {
      line->When("234", Warped(234));
      line->When("L", Landed(3, kHome));
      line->When("T\rL2\r",
                 "\r\nHow many holds of Organics do you want to leave ([20] on board) ? " +
                     std::string(kPlanetPrompt));
    }
    BuyHeist(77);
    EXPECT_EQ(line->pending_rules(), 0u) << line->sent();
    EXPECT_EQ(LastPlanetTally.product, c.left);
    EXPECT_EQ((Sectors[77].Switch & BustedSw) != 0, c.busted);
    // The words about the halt cycle belong to a finished round; a bust must stop the command
    // before them.
    EXPECT_EQ(Said("Halt cycle reached.  Heisting product halted."), !c.busted);
    EXPECT_EQ(CurrSector, c.busted ? 77 : 234);
  }
  // PlanetTest's own SetUp does not set Command, so the H is taken back here.
  Command = '?';
}

// Each command first sends D to see where it is. When a sector display comes back instead of the
// planet prompt, it must stop there, as the key for leaving a planet would go to the command
// prompt.
TEST_F(PlanetTest, CommandsAtTheCommandPromptSendNoLeavingKey) {
  const std::string sector_prompt = "\r\n<Re-Display>\r\nSector  : 234 in space.\r\n" + Prompt(234);
  // Lambdas without captures turn into plain function pointers, so commands with different
  // arguments fit one array.
  void (*const commands[])() = {[] { Colonize(234); }, [] { BuyHeist(77); },
                                [] { PurchaseShields(1); }, [] { Hauling(5); }, LevelPopulation};
  for (auto command : commands) {
    Again();
    DestSector = 5;
    // The port types here and below let the shield and the buying command get past their checks of
    // the sector, so that both reach the D.
    std::memcpy(Sectors[1].PortType, "000", 4);
    std::memcpy(Sectors[77].PortType, "SBS", 4);
    line->When("D", sector_prompt);
    command();
    EXPECT_EQ(line->sent(), "D");
    EXPECT_TRUE(Said("Land on your planet first"));
  }
}

}  // namespace
}  // namespace qvtest
