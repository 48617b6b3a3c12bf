// The major space lanes plotted with the game's course plotter, against
// scripted game text: the keys sent, the sectors marked, the warps learnt.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "automation/computer.h"
#include "database/datafile_lock.h"
#include "database/sectors.h"
#include "session/game_state.h"
#include "trade_fixture.h"

namespace {

const std::string kComputer = "\r\nComputer command [TL=00:00:00]:[1] (?=Help)? ";
const std::string kMain = "\r\n<Computer deactivated>\r\nCommand [TL=00:00:00]:[1] (?=Help)? : ";

// The heading names sectors 1 and 610 whatever path is passed, so only the path may be read as the
// route. The computer prompt at the end marks the plot as finished.
std::string Route(const std::string& path) {
  return "\r\nThe shortest path (3 hops, 9 turns) from sector 1 to sector 610 is:\r\n" + path +
         "\r\n\r\n" + kComputer;
}
// Both fields end in Enter: Plot(1, 610) gives F1\r610\r.
std::string Plot(int from, int to) {
  return "F" + std::to_string(from) + "\r" + std::to_string(to) + "\r";
}

class SpaceLanesTest : public qvtest::TradeTest {
 protected:
  void SetUp() override {
    TradeTest::SetUp();
    Prepare();
  }
  void Prepare() {
    MakeDatabase(1000);
    qv::ReadOnlyOn = 1;
    // Marks the plotting as due; the tests expect it to drop to 0 when the work is finished and to
    // stay 1 when it is put off.
    qv::UpdateLanesOn = 1;
    // Slot 0 holds sector 1 in each test; the other slots are 0 until a test makes a port known.
    qv::LaneList[0] = 1;
  }
  void Fresh() {
    TradeTest::Fresh();
    Prepare();
  }
  // The computer's answers to one plot, asked in turn.
  void Plots(const std::vector<std::string>& routes) {
    line->When("C", "\r\n<Computer activated>" + kComputer);
    for (const std::string& r : routes) {
      // Each plot takes three rules: F asks for the start, the Enter after the start asks for the
      // destination, and the Enter after that brings the route.
      line->When("F", "What is the starting sector ? [1] ");
      line->When("\r", "\r\nWhat is the destination sector ? ");
      line->When("\r", r);
    }
    line->When("Q", kMain);
    // This key is never typed, so one rule is still outstanding after the real replies are used
    // up.
    line->When("\x01 never sent", "");
    qv::KeysLooked();
  }
  bool Lane(int16_t n) { return qv::Sectors[n].Switch & qv::LaneSw; }
};

// Slot 2 stays 0. Sectors 1 and 17 are each plotted against 610 in both directions, four plots in
// all, and not against each other.
TEST_F(SpaceLanesTest, PlotsEveryKnownPairAndMarksTheRoutes) {
  qv::LaneList[1] = 17;
  qv::LaneList[3] = 610;
  // The class "une" marks an unexplored sector, which may learn warps from a route; sector 17 has
  // a known port and must keep its record.
  std::strcpy(qv::Sectors[3].PortType, "une");
  std::strcpy(qv::Sectors[17].PortType, "SSB");
  qv::Sectors[900].Switch |= qv::LaneSw;  // an old lane, plotted again from nothing
  // The plotting waits for a key first: a space lets it go on, while ESC would end it.
  console.PushKeys(" ");
  Plots({Route("1 > 3 > (17) > 610"), Route("610 > (17) > 3 > 1"),
         // A route wrapped after its '>', and one beyond the universe.
         Route("17 > (40) >\r\n (610)"), Route("610 > 4000 > 17")});
  qv::UpdateLanes();
  EXPECT_EQ(line->sent(), "C" + Plot(1, 610) + Plot(610, 1) + Plot(17, 610) + Plot(610, 17) + "Q");
  // Sector 40 is in the list to prove that a bracketed number before a line break is read; 4000
  // exceeds the 1000 sectors and has to be passed over.
  for (int16_t n : {1, 3, 17, 40, 610}) EXPECT_TRUE(Lane(n)) << n;
  EXPECT_FALSE(Lane(900));
  // The unexplored sector learns the next sector of a route; the known port does not.
  EXPECT_EQ(qv::Sectora[3].WarpTo[0], 17);
  // The first route goes 1 > 3 > 17 and the second 17 > 3 > 1, so sector 3 learns 17 and then 1,
  // in the order the routes came.
  EXPECT_EQ(qv::Sectora[3].WarpTo[1], 1);
  EXPECT_EQ(qv::Sectora[17].WarpTo[0], 0);
  EXPECT_EQ(qv::UpdateLanesOn, 0);
}

// Sector 1 with the last slot is enough, and so are the first three slots together; sector 1 with
// slot 1 alone is not.
TEST_F(SpaceLanesTest, NothingPlottedUntilEnoughPortsAreKnown) {
  const struct {
    int16_t lanes[4];
    bool plots;
  } cases[] = {
      {{1, 0, 0, 0}, false},
      {{1, 17, 0, 0}, false},
      {{1, 17, 40, 0}, true},
      {{1, 0, 0, 610}, true},
  };
  for (const auto& c : cases) {
    Fresh();
    for (int i = 0; i < 4; ++i) qv::LaneList[i] = c.lanes[i];
    console.PushKeys(" ");
    // Eight identical replies cover cases with different numbers of plots, since only whether
    // anything was sent is checked.
    Plots(std::vector<std::string>(8, Route("1 > 2")));
    qv::UpdateLanes();
    EXPECT_EQ(!line->sent().empty(), c.plots) << c.lanes[1] << " " << c.lanes[3];
    // When too few ports are known the flag stays set, so the plotting remains due.
    EXPECT_EQ(qv::UpdateLanesOn, c.plots ? 0 : 1);
  }
}

TEST_F(SpaceLanesTest, AvoidsClearedForThePlotsAndSetAgain) {
  qv::LaneList[3] = 610;
  qv::Sectors[300].Switch |= qv::AvoidedSw;
  qv::Sectors[45].Switch |= qv::AvoidedSw;
  for (const char* question : {"Do you wish to clear ALL avoids? (Y/N) ", "Clear Avoids? "}) {
    // Only the line is replaced, not the database, so the second wording also relies on the avoid
    // flags having survived the first pass.
    NewLine();
    console.PushKeys(" ");
    // The first pass cleared the flag when it finished, so it is set again for the second.
    qv::UpdateLanesOn = 1;
    line->When("C", kComputer);
    line->When("V0\r", question);
    line->When("Y", "Yes\r\nAvoided sectors Cleared.\r\n" + kComputer);
    line->When("F", "starting sector ? ");
    line->When("\r", "destination sector ? ");
    line->When("\r", Route("1 > 610"));
    line->When("F", "starting sector ? ");
    line->When("\r", "destination sector ? ");
    line->When("\r", Route("610 > 1"));
    line->When("Q", kMain);
    line->When("\x01 never sent", "");
    qv::KeysLooked();
    qv::UpdateLanes();
    // The avoids are cleared before the first plot and typed back before Q, in sector order: 45
    // comes before 300 although it was flagged later.
    EXPECT_EQ(line->sent(), "CV0\rY" + Plot(1, 610) + Plot(610, 1) + "V45\rV300\rQ") << question;
  }
}

TEST_F(SpaceLanesTest, PlotEndings) {
  const struct {
    const char* name;
    std::string reply;
    std::string sent;
    // Expected result: 1 for a route, 2 when the reload question was refused, 3 when the game
    // finds no route.
    int16_t segment;
  } cases[] = {
      {"route", Route("1 > 2 > 610"), Plot(1, 610), 1},
      {"reload refused", "\r\nComputer error, Reload? (Y/N) ", Plot(1, 610) + "N", 2},
      {"no route",
       "\r\n*** Error - No route within 1000 warps from sector 1 to sector 610\r\n" + kComputer,
       Plot(1, 610), 3},
  };
  for (const auto& c : cases) {
    Fresh();
    std::strcpy(qv::Sectors[1].PortType, "une");
    std::strcpy(qv::Sectors[2].PortType, "une");
    line->When("F", "What is the starting sector ? [1] ");
    line->When("\r", "\r\nWhat is the destination sector ? ");
    line->When("\r", c.reply);
    // Used only by the reload case, where N brings the computer prompt back.
    line->When("N", kComputer);
    line->When("\x01 never sent", "");
    EXPECT_EQ(qv::UpdateLanePair(1, 610, 1), c.segment) << c.name;
    EXPECT_EQ(line->sent(), c.sent) << c.name;
    EXPECT_EQ(qv::Sectors[610].Switch & qv::LaneSw ? 1 : 0, c.segment == 1 ? 1 : 0) << c.name;
    // From 1 > 2 > 610 sector 2 learns 610; the two failed plots must leave no lane mark and no
    // warp.
    EXPECT_EQ(qv::Sectora[2].WarpTo[0], c.segment == 1 ? 610 : 0) << c.name;
  }
}

// The warps learnt pair the route's own sectors, from its first number on.
TEST_F(SpaceLanesTest, RoutePairsItsOwnSectors) {
  std::strcpy(qv::Sectors[1].PortType, "une");
  std::strcpy(qv::Sectors[5].PortType, "une");
  line->When("F", "What is the starting sector ? [1] ");
  line->When("\r", "\r\nWhat is the destination sector ? ");
  // The heading still says sector 1 to sector 610 while the path starts at 5, so sector 1 would
  // gain a warp if numbers from the heading were paired.
  line->When("\r", Route("5 > 3"));
  line->When("\x01 never sent", "");
  EXPECT_EQ(qv::UpdateLanePair(1, 610, 1), 1);
  EXPECT_EQ(qv::Sectora[5].WarpTo[0], 3);
  EXPECT_EQ(qv::Sectora[1].WarpTo[0], 0);
  EXPECT_TRUE(qv::Sectors[3].Switch & qv::LaneSw);
}

// Sector numbers typed into the computer's fields end with one Enter, in
// either universe size and game version.
TEST_F(SpaceLanesTest, ComputerFieldsTakeTheDigitsAndOneEnter) {
  for (int16_t size : {1000, 5000}) {
    for (int16_t version : {103, 200}) {
      // The numbers sit on both sides of 200 and 600, the two SendEnterValue settings, where an
      // Enter could be lost or doubled.
      for (int16_t n : {45, 150, 199, 200, 599, 600, 812, 1234}) {
        Fresh();
        // Fresh has just built a database of 1000 sectors, so it is built again in the size under
        // test.
        MakeDatabase(size);
        qv::TWVersion = version;
        qv::SendEnterValue = version == 200 ? 600 : 200;
        qv::TypeComputerSector(n);
        EXPECT_EQ(line->sent(), std::to_string(n) + "\r") << n << " in " << size << ", " << version;
      }
    }
  }
}

// ESC at the first key is a refusal: nothing is typed and the flag is cleared. This differs from
// ESC during the plotting, which leaves it due.
TEST_F(SpaceLanesTest, EscAtTheKeyOrADropEndsWithoutPlotting) {
  qv::LaneList[3] = 610;
  console.PushKeys("\x1b");
  qv::UpdateLanes();
  EXPECT_EQ(line->sent(), "");
  EXPECT_EQ(qv::UpdateLanesOn, 0);
  // The line drops before the computer prompt: nothing more is sent.
  Fresh();
  qv::LaneList[3] = 610;
  console.PushKeys(" ");
  qv::UpdateLanes();
  EXPECT_EQ(line->sent(), "C");
}

// ESC, or the line dropping, at every wait of the plotting: it stops there,
// with no key sent past the one left unanswered, says which avoids to set
// again, and is due again at the next prompt.
TEST_F(SpaceLanesTest, EscOrADropAtEveryWaitStopsThePlotting) {
  using Rules = std::vector<std::pair<std::string, std::string>>;
  const Rules rules = {{"C", kComputer},
                       {"V0\r", "Do you wish to clear ALL avoids? (Y/N) "},
                       {"Y", "Yes\r\nAvoided sectors Cleared.\r\n" + kComputer},
                       {"F", "What is the starting sector ? [1] "},
                       {"\r", "\r\nWhat is the destination sector ? "},
                       {"\r", Route("1 > 610")},
                       {"F", "What is the starting sector ? [1] "},
                       {"\r", "\r\nWhat is the destination sector ? "},
                       {"\r", Route("610 > 1")},
                       {"Q", kMain}};
  // Entry n is what has been typed when the first n rules were answered: with three answered, C,
  // V0 and Y, the F goes out and gets no reply.
  const std::string sent[] = {"C",
                              "CV0\r",
                              "CV0\rY",
                              "CV0\rYF",
                              "CV0\rYF1\r",
                              "CV0\rYF1\r610\r",
                              "CV0\rYF1\r610\rF",
                              "CV0\rYF1\r610\rF610\r",
                              "CV0\rYF1\r610\rF610\r1\r",
                              "CV0\rYF1\r610\rF610\r1\rV45\rV300\rQ"};
  for (size_t cut = 0; cut < rules.size(); ++cut) {
    for (bool esc : {true, false}) {
      Fresh();
      qv::LaneList[3] = 610;
      qv::Sectors[300].Switch |= qv::AvoidedSw;
      qv::Sectors[45].Switch |= qv::AvoidedSw;
      // Drops the text of earlier rounds, so the message searched for below can only come from
      // this one.
      console.ClearOutput();
      console.PushKeys(" ");
      for (size_t i = 0; i < cut; ++i) line->When(rules[i].first, rules[i].second);
      line->When("\x01 never sent", "");
      qv::KeysLooked();
      if (esc) {
        // With the line held open, only the key can end the wait; in the other half of the rounds
        // no key is pushed and the line drops.
        line->KeepOpen(true);
        console.PushKeys("\x1b");
      }
      qv::UpdateLanes();
      const std::string where = std::to_string(cut) + (esc ? " ESC" : " dropped");
      EXPECT_EQ(line->sent(), sent[cut]) << where;
      // At the last cut only the answer to Q is left out. Both plots are done and the avoids are
      // set again by then, so it counts as finished.
      const bool finished = cut + 1 == rules.size();
      EXPECT_EQ(qv::UpdateLanesOn, finished ? 0 : 1) << where;
      const bool told = console.output().find("set them again: 45 300") != std::string::npos;
      // From cut 2 on the Y has been typed, so the avoids may be gone in the game even if no
      // answer came, and the player must be told which to restore.
      EXPECT_EQ(told, cut >= 2 && !finished) << where;  // once "Y" went
    }
  }
}

}  // namespace
