// Whole dialogues: keys typed ahead as Quorvane types them, and what the game
// prints in answer.
#include <gtest/gtest.h>

#include "sim/rng.h"
#include "sim/screens.h"
#include "sim/trade.h"
#include "sim_test_util.h"

namespace qv::sim {
namespace {

using testing::After;
using testing::Lines;
using testing::Play;
using testing::TestGame;

const Style kPlain{false, 200};
const Style kAnsi{true, 200};

// The announcement Quorvane posts: 73 characters with "'" and "!".
const std::string kAMessage =
    "Quorvane 0.1 -- the trading companion for Trade Wars. Don't leave FedSpace without it!";

// Joins two sectors with a warp each way, so that a test can rely on a single hop between them. A
// warp that is already there is not added twice, and each list is left in ascending order. It
// writes to the game's state directly and takes effect at once.
void LinkWith(Game& g, int a, int b) {
  auto add = [&](int s, int t) {
    auto& w = g.state().universe.at(s).warps;
    if (std::find(w.begin(), w.end(), t) == w.end()) w.push_back(static_cast<int16_t>(t));
    std::sort(w.begin(), w.end());
  };
  add(a, b);
  add(b, a);
}

TEST(Session, OpensOnTheSectorDisplayAndThePrompt) {
  TestGame t;
  // Even with no keys the session prints its opening. The prompt is searched for from the sector
  // line onwards, so it has to follow the display.
  std::string out = Play(t.game, "");
  size_t sector = out.find("Sector  : 1 in The Federation.");
  ASSERT_NE(sector, std::string::npos);
  EXPECT_NE(After(out, "\nCommand [TL=00:00:00]:[1] (?=Help)? : ", sector), std::string::npos);
}

TEST(Session, QuorvanesOpeningDialogueTypedAhead) {
  TestGame t;
  std::string keys = "CA" + kAMessage + "\rYQ" + "G" + "V" + "I";
  std::string out = Play(t.game, keys, kAnsi);
  // Colour codes may stand in the middle of a phrase, so they are taken out before the search.
  std::string plain = testing::StripAnsi(out);
  // Each search starts behind the previous hit, which checks the order of the texts and not just
  // their presence. It also makes a repeated text match a later place, as with "running" and then
  // "running for 1 days".
  size_t p = 0;
  for (const char* step :
       {"<Computer activated>", "Computer command [", "Type your announcement now.",
        "Don't leave FedSpace without it!", "Is this what you want? (Y/N) Yes",
        "Announcement posted.", "<Computer deactivated>", "Command [", "Deployed  Fighter",
        "Tolls  \r", "No fighters deployed", "Ver#", "running", "running for 1 days", "<Info>",
        "Trader Name    : ", "Current Sector : 1\r"}) {
    size_t next = After(plain, step, p);
    ASSERT_NE(next, std::string::npos) << "missing after position " << p << ": " << step;
    p = next + 1;
  }
  ASSERT_EQ(t.game.state().announcements.size(), 1u);
  EXPECT_EQ(t.game.state().announcements[0], kAMessage);
}

TEST(Session, VersionScreenTellsTheVersionApart) {
  for (int version : {103, 200}) {
    GameSetup setup;
    setup.initial_age = 30;
    TestGame t(setup);
    std::string out = Play(t.game, "V", {false, version});
    size_t ver = out.find("Ver#");
    ASSERT_NE(ver, std::string::npos);
    size_t old = out.find("1.03", ver), running = out.find("running", ver);
    if (version == 103) {
      // A text that is not found gives npos, the largest value, so this comparison also fails when
      // 1.03 is not printed at all.
      EXPECT_LT(old, running);
    } else {
      EXPECT_EQ(old, std::string::npos);
    }
    size_t days = out.find("running for ", running + 1);
    ASSERT_NE(days, std::string::npos) << "a second \"running\" carries the day count";
    // "running for 30 days." is exactly 20 characters, so the day count and the full stop are both
    // compared.
    EXPECT_EQ(out.substr(days, 20), "running for 30 days.");
  }
}

TEST(Session, EnterRuleForSectorNumbers) {
  // Each case types a number and tells whether the ship moves on those keys alone. A field ends by
  // itself when another digit would pass the last sector, but a three-digit number must also reach
  // the version's threshold. With 1000 sectors 812 ends, since 8120 is too large; 599 could not
  // grow either, but is below 600 and waits in version 2.
  struct Case {
    int sectors, version;
    int target;
    std::string keys;
    bool moves;
  };
  const std::vector<Case> cases = {
      {1000, 200, 812, "812", true},    // no further digit fits: the field ends by itself
      {1000, 200, 600, "600", true},    //
      {1000, 200, 599, "599", false},   // below 2's threshold of 600: waits for Enter
      {1000, 200, 599, "599\r", true},  //
      {1000, 103, 599, "599", true},    // 1.03's threshold is 200
      {1000, 103, 150, "150", false},   //
      {1000, 103, 150, "150\r", true},  //
      {1000, 200, 100, "100", false},   // 1000 is still possible: waits for Enter
      {1000, 200, 100, "100\r", true},  //
      {1000, 200, 45, "45", false},     // short numbers want Enter
      {1000, 200, 45, "45\r", true},    //
      {5000, 200, 234, "234", false},   // 2340 is a sector: waits
      {5000, 200, 234, "234\r", true},  //
      {5000, 103, 812, "812", true},    // 8120 is not
      {5000, 200, 812, "812", true},    //
      {5000, 200, 4999, "4999", true},  // all the digits of the universe
      {5000, 103, 1234, "1234", true},  //
  };
  for (const Case& c : cases) {
    GameSetup setup;
    setup.sectors = c.sectors;
    TestGame t(setup);
    // The link makes the target adjacent, so a finished number moves the ship at once instead of
    // opening the course and autopilot dialogue.
    LinkWith(t.game, 1, c.target);
    std::string out = Play(t.game, c.keys, {false, c.version});
    // The two sides are compared as truth values, so a case that must wait fails if the ship moves
    // too early.
    EXPECT_EQ(t.game.player().sector == c.target, c.moves)
        << c.sectors << " v" << c.version << " " << c.keys;
    if (c.moves) {
      EXPECT_NE(out.find("Warping to Sector " + std::to_string(c.target) +
                         "\r\n\r\nSector  : " + std::to_string(c.target) + " "),
                std::string::npos);
    }
  }
}

TEST(Session, StrayEnterRedisplaysTheSector) {
  TestGame t;
  LinkWith(t.game, 1, 812);
  // 812 ends the field without Enter, so the Enter typed after it reaches the next command prompt
  // and is taken there as a command of its own.
  std::string out = Play(t.game, "812\r");
  size_t moved = out.find("Sector  : 812 ");
  ASSERT_NE(moved, std::string::npos);
  size_t again = After(out, "<Re-Display>\r\n\r\nSector  : 812 ", moved);
  EXPECT_NE(again, std::string::npos);
  EXPECT_NE(After(out, "Command [", again), std::string::npos);
}

TEST(Session, NonAdjacentMoveShowsTheCourseAndTheAutopilot) {
  TestGame t;
  // Sector 8 is two warps away. N declines the autopilot, so the path is shown but the ship stays
  // in sector 1.
  std::string out = Play(t.game, "8\rN");
  auto lines = Lines(out);
  auto at = std::find(lines.begin(), lines.end(), "Warping to Sector 8");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at + 1), "That Warp Lane is not adjacent.");
  EXPECT_EQ(*(at + 2), "The shortest path (2 hops, 6 turns) from sector 1 to sector 8 is:");
  // Parentheses mark the sectors the ship does not know yet; sector 1, where it stands, has none.
  EXPECT_EQ(*(at + 3), "1 > (2) > (8)");
  // Compared as a prefix, because the typed answer follows on the same line.
  EXPECT_EQ((at + 4)->rfind("Engage the Autopilot? (Y/N/Single step/Express) [Y]", 0), 0u);
  EXPECT_EQ(t.game.player().sector, 1);
}

TEST(Session, AutopilotSingleStepStopsWhenAsked) {
  TestGame t;
  // S goes one sector at a time and asks at each stop. Y at the first question leaves the ship in
  // 2, halfway along the course.
  std::string out = Play(t.game, "8\rSY");
  EXPECT_EQ(t.game.player().sector, 2);
  EXPECT_NE(out.find("Stop in this sector (Y,N,E,I,R,S,D,P,?) (?=Help) [N] ? Yes"),
            std::string::npos);
  // A new game, because the first one is no longer in sector 1. E runs to the end without the
  // question and pays 3 turns for each of the 2 warps.
  TestGame e;
  Play(e.game, "8\rE");
  EXPECT_EQ(e.game.player().sector, 8);
  EXPECT_EQ(e.game.player().turns, e.game.player().turns_per_day - 6);
}

TEST(Session, QuitAsksAndSaysReturningTo) {
  TestGame t;
  std::string no = Play(t.game, "QN");
  EXPECT_EQ(no.find("Returning to"), std::string::npos);
  EXPECT_NE(no.find("Confirmed? (Y/N)? No"), std::string::npos);
  std::string yes = Play(t.game, "QYI");
  EXPECT_NE(yes.find("Returning to"), std::string::npos);
  EXPECT_EQ(yes.find("<Info>"), std::string::npos) << "nothing is read after quitting";
}

TEST(Session, DeployAndListFighters) {
  GameSetup setup;
  setup.ship.fighters = 100;
  setup.player.corp = 3;
  TestGame t(setup);
  Game& g = t.game;
  // The last sector lies outside FedSpace, where fighters may be left, and the link brings it
  // within one hop.
  int far = g.universe().size;
  LinkWith(g, 1, far);
  // The sector number has all the digits of the universe and needs no Enter. F then asks for the
  // number, the owner and the mode in turn: 40 with Enter, C for corporate, T for toll. G lists
  // the result.
  std::string keys = std::to_string(far) + "F40\rCT" + "G";
  std::string out = Play(g, keys);
  ASSERT_EQ(g.FightersHere(), 40);
  EXPECT_TRUE(g.state().fighters.at(far).corp);
  EXPECT_EQ(g.state().fighters.at(far).mode, FighterMode::kToll);
  EXPECT_NE(out.find("How many fighters do you want defending this sector? 40"), std::string::npos);
  EXPECT_NE(out.find("Should these be (C)orporate fighters or (P)ersonal fighters? C"),
            std::string::npos);
  EXPECT_NE(out.find("Done. You have 60 fighter(s) in close support."), std::string::npos);
  // The expected row comes from the game's own formatter, so this checks the values in the list;
  // it does not fix the layout.
  EXPECT_NE(out.find(DeployedRowLine({far, 40, true, FighterMode::kToll, 0}, kPlain)),
            std::string::npos);
  EXPECT_NE(out.find(DeployedTotalLine(40, 0, kPlain)), std::string::npos);
}

TEST(Session, FightersInFedSpaceAreRefused) {
  TestGame t;
  std::string out = Play(t.game, "F");
  EXPECT_NE(out.find("The Federation does not allow fighters to be deployed here."),
            std::string::npos);
  EXPECT_TRUE(t.game.state().fighters.empty());
}

TEST(Session, LongFighterListPausesAndGoesOnAfterAKey) {
  TestGame t;
  // 45 rows, from sector 11 to 55, are written straight into the state. That is long enough for
  // two pauses, and each of the two Enters typed below releases one.
  for (int s = 11; s < 11 + 45; ++s) t.game.state().fighters[static_cast<int16_t>(s)].count = 5;
  std::string out = Play(t.game, "G\r\r");
  size_t first = out.find("[Pause]");
  ASSERT_NE(first, std::string::npos);
  size_t second = After(out, "[Pause]", first + 1);
  ASSERT_NE(second, std::string::npos);
  // A third pause would leave the session waiting with no key left, so the total would not be
  // printed.
  EXPECT_EQ(After(out, "[Pause]", second + 1), std::string::npos);
  EXPECT_EQ(out[first - 1], '\n') << "a pause stands at the start of a line";
  EXPECT_NE(After(out, " Total", second), std::string::npos);
}

TEST(Session, ComputerCoursePlotAndAvoids) {
  TestGame t;
  // F with Enter takes the current sector as the start. The course is plotted to 8, sector 2 is
  // avoided, and the same course is plotted again. X lists the avoids, V0 with Y clears them, and
  // the second X shows the empty list.
  std::string out = Play(t.game, "CF\r8\rV2\rF\r8\rXV0\rYXQ");
  auto lines = Lines(out);
  auto find = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l); };
  auto p1 = find("The shortest path (2 hops, 6 turns) from sector 1 to sector 8 is:");
  ASSERT_NE(p1, lines.end());
  EXPECT_EQ(*(p1 + 1), "1 > (2) > (8)");
  EXPECT_NE(find("Sector 2 will now be avoided in future navigation calculations."), lines.end());
  // Both courses have 2 hops and so the same heading. The search starts one line after the first,
  // or it would find that one again.
  auto p2 = std::find(p1 + 1, lines.end(),
                      "The shortest path (2 hops, 6 turns) from sector 1 to sector 8 is:");
  ASSERT_NE(p2, lines.end());
  EXPECT_EQ(*(p2 + 1), "1 > (7) > (8)");
  auto list = find("<List Avoided Sectors>");
  ASSERT_NE(list, lines.end());
  EXPECT_EQ(*(list + 1), "");
  EXPECT_EQ(*(list + 2), "     2");
  EXPECT_NE(find("Avoided sectors Cleared."), lines.end());
  EXPECT_NE(find("No Sectors are currently being avoided."), lines.end());
  EXPECT_NE(out.find("Do you wish to clear ALL avoids? (Y/N) Yes"), std::string::npos);
  EXPECT_NE(find("<Computer deactivated>"), lines.end());
}

TEST(Session, ComputerSectorAndPortReports) {
  TestGame t;
  Game& g = t.game;
  std::string out = Play(g, "CI\rI5\rR\rR9\rQ");
  EXPECT_NE(out.find("Sector 1 has warps to sector(s) :  2 - 3 - 4 - 5 - 6 - 7\r\n"),
            std::string::npos);
  EXPECT_NE(out.find("You have never visted sector 5."), std::string::npos);
  EXPECT_NE(out.find("Commerce report for Sol: "), std::string::npos);
  size_t sol = out.find("Commerce report for Sol: ");
  // The search runs from the heading to the end of the output, so no later text may name the
  // product either.
  EXPECT_EQ(out.find("Fuel Ore", sol), std::string::npos) << "a class 0 report names no product";
  EXPECT_NE(out.find("You have never visted sector 9."), std::string::npos);
}

TEST(Session, DailyLogAsksForASearchDate) {
  TestGame t;
  // The announcement is posted first so that the log has an entry. L with Enter alone takes the
  // offered date and finds it; the second L asks for a day without entries.
  std::string out = Play(t.game, "CA" + std::string("Hello there") + "\rYL\rL01/01/99\rQ");
  EXPECT_NE(out.find("Input search date (MM/DD/YY) : "), std::string::npos);
  EXPECT_NE(out.find("Announcement: Hello there"), std::string::npos);
  EXPECT_NE(out.find("No log entries found for 01/01/99."), std::string::npos);
}

// ---- ports -----------------------------------------------------------------

int SectorAtHops(const Game& g, bool far) {
  for (int s = 11; s <= g.universe().size; ++s) {
    size_t hops = g.Course(1, s).size();
    if (far ? hops > 11 : (hops >= 2 && hops <= 4)) return s;
  }
  return 0;
}

// Replaces the sector's port completely, so nothing of the generated one is left over. Stock
// equals capacity, which makes the port full, and the three price factors are all 1000 permille.
// It also puts the player in that sector without a move, so no turns are paid and the sector is
// not entered in the usual way.
void SetPort(Game& g, int s, int cls, const std::string& name, std::array<int32_t, 3> qty) {
  Port& p = g.state().universe.at(s).port;
  p = Port{};
  p.port_class = static_cast<int16_t>(cls);
  p.name = name;
  p.capacity = qty;
  p.quantity = qty;
  p.price_permille = {1000, 1000, 1000};
  g.state().player.sector = static_cast<int16_t>(s);
}

TEST(SessionPort, FirstVisitWithNothingToTradeAsCaptured) {
  GameSetup setup;
  setup.player.credits = 100000;
  setup.player.turns = 29991;
  setup.player.experience = 2;
  setup.player.alignment = 2;
  setup.ship.holds = 50;
  TestGame t(setup, 1784415282);
  int s = SectorAtHops(t.game, true);
  ASSERT_NE(s, 0);
  SetPort(t.game, s, 8, "Adipocere Primus", {2650, 2970, 1220});
  auto mine = Lines(Play(t.game, "PT"));
  auto real = Lines(testing::Examples("port_trading.txt").at(0).body);
  // The capture ends at a prompt that names its own sector. That line is replaced with this
  // universe's sector number; the others must match as they stand.
  real.back() = "Command [TL=00:00:00]:[" + std::to_string(s) + "] (?=Help)? :";
  auto from = std::find(mine.begin(), mine.end(), "Enter your choice [T] ?");
  // The comparison starts at the choice of T. The capture has one line before it, which
  // real.begin() + 1 leaves out.
  ASSERT_NE(from, mine.end());
  EXPECT_EQ(std::vector<std::string>(from, mine.end()),
            std::vector<std::string>(real.begin() + 1, real.end()));
}

TEST(SessionPort, BuyQuestionAsCaptured) {
  GameSetup setup;
  setup.player.credits = 99000;
  setup.ship.holds = 40;
  TestGame t(setup, 1784990444);
  int s = SectorAtHops(t.game, false);
  SetPort(t.game, s, 1, "Raven", {2030, 2970, 2800});
  auto mine = Lines(Play(t.game, "PT"));
  auto real = Lines(testing::Examples("port_trading.txt").at(1).body);
  auto from = std::find(mine.begin(), mine.end(), real.front());
  ASSERT_NE(from, mine.end());
  // The capture ends with the question, so only as many lines as it has are compared; what the
  // session prints afterwards is left out.
  EXPECT_EQ(std::vector<std::string>(from, from + static_cast<long>(real.size())), real);
}

TEST(SessionPort, SellingWithHagglingChangesCreditsCargoAndStock) {
  GameSetup setup;
  setup.player.credits = 1000;
  setup.ship.holds = 50;
  setup.ship.cargo = {20, 0, 0, 0};
  TestGame t(setup);
  Game& g = t.game;
  int s = SectorAtHops(g, false);
  SetPort(g, s, 2, "Greyhawk", {2000, 2000, 2000});  // BSB: buys Fuel Ore and Equipment
  Port& port = g.state().universe.at(s).port;
  // Taken before the dialogue, because the sale changes the stock of this same port.
  int32_t first = LotPrice(port, kFuelOre, Side::kPortBuys, 20);
  // A second haggle built from the same price, seed, sector and product as the game's own. It
  // comes to the same limits, so the test can know the best offer in advance without fixing a
  // number that depends on the universe.
  Haggle preview(Side::kPortBuys, kFuelOre, first,
                 PortMcic(g.universe().seed, s, kFuelOre, Side::kPortBuys),
                 Mix(g.universe().seed, s, kFuelOre, 1));
  // Enter accepts the suggested 20 holds, the best price is offered at once, and 0 declines the
  // Organics that are offered next.
  std::string keys = "PT\r" + std::to_string(preview.best()) + "\r0\r";
  std::string out = Play(g, keys);
  EXPECT_NE(out.find("We are buying up to 2000.  You have 20 in your holds.\r\n"
                     "How many holds of Fuel Ore do you want to sell [20]? \r\n"
                     "Agreed, 20 units.\r\n\r\nWe'll buy them for " +
                     Commas(first) + " credits.\r\nYour offer [" + Commas(first) + "] ? " +
                     std::to_string(preview.best())),
            std::string::npos);
  // The offer typed is the sum paid: the credits grow by exactly that amount and not by the port's
  // opening price.
  EXPECT_EQ(g.player().credits, 1000 + preview.best());
  EXPECT_EQ(g.ship().cargo[kFuelOre], 0);
  EXPECT_EQ(port.quantity[kFuelOre], 1980);
  EXPECT_NE(
      out.find("You have " + Commas(1000 + preview.best()) + " credits and 50 empty cargo holds."),
      std::string::npos);
  size_t buy = out.find("How many holds of Organics do you want to buy [");
  ASSERT_NE(buy, std::string::npos);
  EXPECT_NE(After(out, "]? 0\r\n", buy), std::string::npos);
  // Declining with 0 leaves the holds as the sale left them, all 50 empty.
  EXPECT_EQ(g.ship().cargo[kOrganics], 0);
}

TEST(SessionPort, CounterOfferFinalOfferAndBreakOff) {
  GameSetup setup;
  setup.ship.cargo = {20, 0, 0, 0};
  TestGame t(setup);
  Game& g = t.game;
  int s = SectorAtHops(g, false);
  SetPort(g, s, 8, "Greyhawk", {2000, 2000, 2000});
  int32_t first = LotPrice(g.here().port, kFuelOre, Side::kPortBuys, 20);
  Haggle preview(Side::kPortBuys, kFuelOre, first,
                 PortMcic(g.universe().seed, s, kFuelOre, Side::kPortBuys),
                 Mix(g.universe().seed, s, kFuelOre, 1));
  // The highest price the haggle knows, repeated without giving way. Six times is enough to take
  // the port through its counter offers and its final offer to the point where it breaks off.
  std::string greedy = std::to_string(preview.ceiling()) + "\r";
  std::string keys = "PT\r";
  for (int i = 0; i < 6; ++i) keys += greedy;
  std::string out = Play(g, keys);
  size_t counter = out.find("\r\n\r\nWe'll buy them for ");
  ASSERT_NE(counter, std::string::npos);
  // Each search starts at the previous hit, so the counter offer, the final offer and the refusal
  // must come in that order.
  size_t final_offer = After(out, "\r\n\r\nOur final offer is ", counter);
  ASSERT_NE(final_offer, std::string::npos);
  EXPECT_NE(After(out, "We're not interested.", final_offer), std::string::npos);
  EXPECT_EQ(g.ship().cargo[kFuelOre], 20) << "the goods stay aboard";
  EXPECT_EQ(g.player().credits, setup.player.credits);
}

TEST(SessionPort, PsychicProbeEstimatesEachOffer) {
  GameSetup setup;
  setup.ship.cargo = {20, 0, 0, 0};
  setup.ship.psychic_probe = true;
  TestGame t(setup);
  Game& g = t.game;
  int s = SectorAtHops(g, false);
  SetPort(g, s, 8, "Greyhawk", {2000, 2000, 2000});
  int32_t first = LotPrice(g.here().port, kFuelOre, Side::kPortBuys, 20);
  Haggle preview(Side::kPortBuys, kFuelOre, first,
                 PortMcic(g.universe().seed, s, kFuelOre, Side::kPortBuys),
                 Mix(g.universe().seed, s, kFuelOre, 1));
  // The first Enter sells the suggested 20 holds and the second offers the port's own price. That
  // is why the estimate is worked out for first.
  std::string out = Play(g, "PT\r\r");
  int32_t pct = preview.ProbePercent(first);
  char expect[96];
  // The percentage is held in hundredths: 9805 prints as 98.05%. The two-digit format keeps the
  // zero, without which it would read 98.5%.
  std::snprintf(expect, sizeof expect,
                "<P-Probe estimates your offer was %d.%02d%% of best price>\r\n", pct / 100,
                pct % 100);
  size_t probe = out.find(expect);
  ASSERT_NE(probe, std::string::npos) << expect;
  EXPECT_NE(After(out, "empty cargo holds.", probe), std::string::npos);
}

TEST(SessionPort, NoPortAndNoTurns) {
  TestGame t;
  // Sector 1 has a port of its own, so it is cleared before the question is asked.
  t.game.state().universe.at(1).port = Port{};
  EXPECT_NE(Play(t.game, "PT").find("There is no port in this sector!"), std::string::npos);
  GameSetup setup;
  setup.player.turns = 0;
  TestGame n(setup);
  int s = SectorAtHops(n.game, false);
  // SetPort places the ship without a move, which is how it gets to a port with no turns. The
  // refusal must come before the commerce report.
  SetPort(n.game, s, 1, "Raven", {100, 100, 100});
  std::string out = Play(n.game, "PT");
  EXPECT_NE(out.find("You don't have any turns left."), std::string::npos);
  EXPECT_EQ(out.find("Commerce report"), std::string::npos);
}

// ---- bad input ---------------------------------------------------------------

TEST(SessionBadInput, GetsTheGamesOwnErrorText) {
  struct Case {
    int sectors;
    std::string keys;
    std::string error;
    bool away = false;  // start outside FedSpace
  };
  // The long runs of digits are far too large for an integer. They have to be refused like any
  // other bad number and must not wrap round to a sector that exists. 5001 needs no Enter, since
  // four digits fill the field.
  const std::vector<Case> cases = {
      {1000, "0\r", "Invalid sector number."},
      {5000, "5001", "Invalid sector number."},
      {1000, "1\r", "You are already in that sector!"},
      {1000, "CF\r0\r", "Invalid sector number."},
      {1000, "CF" + std::string(60, '9') + "\r", "Invalid sector number."},
      {1000, "CF0\r", "Invalid sector number."},
      {1000, "CV" + std::string(30, '7') + "\r", "Invalid sector number."},
      {1000, "CI0\r", "Invalid sector number."},
      {1000, "CR99999\r", "Invalid sector number."},
      {1000, "F", "The Federation does not allow"},
      {1000, "F" + std::string(40, '9') + "\r", "You don't have that many fighters available.",
       true},
      {1000, "CA\r", "Announcement cancelled."},
  };
  for (const Case& c : cases) {
    GameSetup setup;
    setup.sectors = c.sectors;
    TestGame t(setup);
    // The fighter question is not asked in FedSpace, so the case with too many fighters starts in
    // the last sector.
    int start = c.away ? t.game.universe().size : 1;
    t.game.state().player.sector = static_cast<int16_t>(start);
    // Keys that begin with C leave the session in the computer, so Q comes before the I. The info
    // screen at the end shows that the session still takes commands after the error.
    std::string out = Play(t.game, c.keys + (c.keys[0] == 'C' ? "QI" : "I"));
    EXPECT_NE(out.find(c.error), std::string::npos) << c.keys;
    EXPECT_EQ(t.game.player().sector, start) << c.keys;
    EXPECT_NE(out.find("<Info>"), std::string::npos) << c.keys << ": the game goes on";
  }
}

TEST(SessionBadInput, PortQuestionsRefuseImpossibleAmounts) {
  GameSetup setup;
  setup.ship.cargo = {20, 0, 0, 0};
  setup.ship.holds = 30;
  setup.player.credits = 50;
  TestGame t(setup);
  Game& g = t.game;
  int s = SectorAtHops(g, false);
  SetPort(g, s, 6, "Raven", {2000, 2000, 10});  // BSS: buys Fuel Ore, sells the others
  // 999999999 is more than the 20 holds of Fuel Ore aboard, and the 0 then sells nothing. With 20
  // of 30 holds full there is room for 10, so 11 is the smallest amount that does not fit.
  std::string keys =
      "PT999999999\r0\r"
      "11\r99\r";
  std::string out = Play(g, keys);
  EXPECT_NE(out.find("You don't have that many holds of Fuel Ore."), std::string::npos);
  EXPECT_NE(out.find("Your ship can't hold that many."), std::string::npos);
  EXPECT_EQ(g.ship().cargo[kFuelOre], 20);
}

TEST(SessionBadInput, LongLinesAndControlCharactersAreNotTaken) {
  TestGame t;
  std::string junk;
  // Enter, line feed, backspace and escape are left out because they can act on the line being
  // typed. The other control codes from 1 to 31 must be dropped without a trace.
  for (int c = 1; c < 32; ++c) {
    if (c != '\r' && c != '\n' && c != 8 && c != 27) junk.push_back(static_cast<char>(c));
  }
  // Control codes stand on both sides of the text. Of the 1000 letters the field keeps 150 and
  // ignores the rest, and the Enter after them still ends the line.
  std::string text = junk + std::string(1000, 'x') + junk;
  std::string out = Play(t.game, "CA" + text + "\rYQ" + junk + "I");
  ASSERT_EQ(t.game.state().announcements.size(), 1u);
  EXPECT_EQ(t.game.state().announcements[0], std::string(150, 'x'));
  EXPECT_NE(out.find("<Info>"), std::string::npos) << "the prompt still answers";
}

TEST(SessionBadInput, RandomBytesNeverBreakTheGame) {
  // The seeds are fixed, so a failing run can be repeated exactly.
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    Rng rng(seed);
    std::string keys;
    for (int i = 0; i < 30000; ++i) {
      int r = rng.Range(0, 99);
      // Mostly the game's own keys, so that the dialogues are reached.
      const char* common = "0123456789\r\rPTCFVXIRLQNAGDY? \x08";
      keys.push_back(r < 70 ? common[rng.Range(0, 30)] : static_cast<char>(rng.Range(0, 255)));
    }
    GameSetup setup;
    // Odd seeds play 1.03 in 1000 sectors with the probe aboard, even seeds version 2 in 5000
    // without it. Colour is on for 3 and 6, so it is tried with both versions.
    setup.ship.psychic_probe = seed % 2;
    setup.sectors = seed % 2 ? 1000 : 5000;
    TestGame t(setup);
    std::string out = Play(t.game, keys, {seed % 3 == 0, seed % 2 ? 103 : 200});
    EXPECT_FALSE(out.empty());
    // Whatever was typed, the player must be in a sector that exists, and credits, empty holds and
    // turns must not fall below zero.
    const GameState& s = t.game.state();
    EXPECT_TRUE(t.game.universe().Valid(s.player.sector));
    EXPECT_GE(s.player.credits, 0);
    EXPECT_GE(s.ship.Empty(), 0);
    EXPECT_GE(s.player.turns, 0);
  }
}

}  // namespace
}  // namespace qv::sim

namespace qv::sim {
namespace {

TEST(Session, ComputerListsExploredAndAvoidedSectors) {
  testing::TestGame t;
  // As Quorvane types it: "C~K~E !" (the blank and "~" are pauses). The
  // Enter answers the question: the computer prompt comes once after the list.
  std::string out = testing::Play(t.game, "2\r1\rCKE\rV44\rKA\rQ");
  const std::string list =
      "Which sectors: (E)xplored or (A)voided ? E\r\n"
      "You have explored the following sectors:\r\n"
      "     1     2\r\n";
  const size_t at = out.find(list);
  ASSERT_NE(at, std::string::npos) << out;
  // The text between the list and the next command's question. Equal first and last positions mean
  // at most one prompt in it, and the check after that rules out none at all.
  const std::string after =
      out.substr(at + list.size(), out.find("Which sector do you wish", at) - at - list.size());
  EXPECT_EQ(after.find("Computer command"), after.rfind("Computer command")) << after;
  EXPECT_NE(after.find("Computer command"), std::string::npos) << after;
  EXPECT_NE(out.find("<Sectors you have marked to Avoid>\r\n    44\r\n"), std::string::npos);
}

}  // namespace
}  // namespace qv::sim

namespace qv::sim {
namespace {

TEST(SessionPort, ClassZeroShopSellsHoldsFightersAndShields) {
  GameSetup setup;
  setup.player.credits = 10000;
  testing::TestGame t(setup);
  Game& g = t.game;
  // As Quorvane buys shields at a class 0 port: "P T", a real space, "C",
  // the most it may buy, "Q".
  std::string out = testing::Play(g, "PT C83\rB10\rA1\rQI");
  EXPECT_NE(out.find("You can buy:"), std::string::npos);
  EXPECT_NE(out.find("Which item do you wish to buy? (A,B,C,Q,?) C\r\n"
                     "How many shield points do you want to buy (Max 83) [0]? 83"),
            std::string::npos);
  EXPECT_EQ(g.ship().shields, 83);
  EXPECT_EQ(g.ship().fighters, 30);  // 10 fighters no longer affordable after the shields
  EXPECT_NE(out.find("You can't buy that many."), std::string::npos);
  EXPECT_EQ(g.ship().holds, 50);
  // 83 points cost 9960, so 40 credits are left: the two refused purchases took nothing.
  EXPECT_EQ(g.player().credits, 10000 - 83 * 120);
  EXPECT_NE(out.find("Shield points  : 83\r\n"), std::string::npos);
}

}  // namespace
}  // namespace qv::sim
