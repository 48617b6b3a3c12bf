// /e, /Ne and /0e: the target chosen, what is typed, the reset of the
// explored set, and the exploration's step at the target.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "automation/goto.h"
#include "database/datafile.h"
#include "database/run_options.h"
#include "database/sectors.h"
#include "navigation/explore_search.h"
#include "platform/screen_model.h"
#include "session/game_state.h"
#include "session/primitives.h"
#include "trade_fixture.h"

namespace {

using namespace qv;

class ExploreTest : public qvtest::TradeTest {
 protected:
  void SetUp() override {
    TradeTest::SetUp();
    Prepare();
  }
  // 10 - 20 - 30 - 40 and 10 - 50: all explored but 30 and 40.
  void Prepare() {
    MakeDatabase(1000);
    SendEnterValue = 600;
    for (int16_t s : {10, 20, 30, 40, 50}) {
      std::memcpy(Sectors[s].PortType, "emt", 4);
      Sectors[s].Switch |= ExploredSw;
    }
    for (auto [a, b] : {std::pair{10, 20}, {20, 30}, {30, 40}, {10, 50}}) {
      Append(static_cast<int16_t>(a), static_cast<int16_t>(b));
      Append(static_cast<int16_t>(b), static_cast<int16_t>(a));
    }
    Unexplored(30);
    Unexplored(40);
    CurrSector = 10;
  }
  static void Append(int16_t a, int16_t b) { Sectora[a].WarpTo[WarpCount(a)] = b; }
  static void Unexplored(int16_t s) {
    Sectors[s].Switch &= static_cast<uint8_t>(~ExploredSw);
    std::memcpy(Sectors[s].PortType, "une", 4);
  }
};

TEST_F(ExploreTest, ASingleStepTypesTheTargetOrTheSectorBeforeIt) {
  const struct {
    const char* name;
    int16_t holo, stop_before;
    const char* sent;
  } cases[] = {
      {"the nearest unexplored sector", 0, 0, "30\r"},
      {"with the stop option but no scanner", 0, 1, "30\r"},
      {"the sector before it", 1, 1, "20\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Prepare();
    HoloScanOn = c.holo;
    EHoloStopOn = c.stop_before;
    PreExploreRecursive(CurrSector);
    EXPECT_EQ(line->sent(), c.sent);
    EXPECT_EQ(AutoExploreOn, 0);
  }
}

TEST_F(ExploreTest, RepeatingNeedsTheGoToOption) {
  ExploreScanningOn = 0;
  std::strcpy(InputLine, "3");  // /3e
  PreExploreRecursive(3);
  EXPECT_EQ(line->sent(), "");
  EXPECT_EQ(AutoExploreOn, 0);
  EXPECT_NE(console.output().find("Set RTO to scan when using /e first."), std::string::npos);
}

TEST_F(ExploreTest, TheNumberOfTheSectorHereRepeatsToo) {
  ExploreScanningOn = 1;
  DensityThreshold = 9999;
  std::strcpy(InputLine, "10");  // /10e in sector 10
  line->When("I", "\r\n<Info>\r\nTurns to Warp  : 3\r\nTurns left     : 500\r\n" +
                      std::string("\r\nCommand [TL=00:00:00]:[10] (?=Help)? : "));
  line->When("20\r",
             "\r\nWarping to Sector 20\r\n\r\nSector  : 20 in uncharted space.\r\n"
             "Warps to Sector(s) :  10 - 30\r\n");
  PreExploreRecursive(10);
  EXPECT_EQ(AutoExploreOn, 10);
  EXPECT_EQ(CurrTurn, 500 - 3);
  EXPECT_EQ(line->sent(), "I20\r");
}

TEST_F(ExploreTest, NothingLeftToExploreSaysSo) {
  for (int16_t s : {30, 40}) Sectors[s].Switch |= ExploredSw;
  PreExploreRecursive(CurrSector);
  EXPECT_EQ(line->sent(), "");
  EXPECT_NE(console.output().find("Insufficient information"), std::string::npos);
}

TEST_F(ExploreTest, ClearingTheExploredSetAsksFirst) {
  for (const char* answer : {"n", "\r", "y"}) {
    SCOPED_TRACE(answer);
    Fresh();
    Prepare();
    std::strcpy(InputLine, "0");
    console.PushKeys(answer);
    PreExploreRecursive(0);
    EXPECT_EQ(line->sent(), "\r\r");
    const bool cleared = answer[0] == 'y';
    EXPECT_EQ((Sectors[10].Switch & ExploredSw) == 0, cleared);
    EXPECT_EQ(SubExploredOn, cleared ? 1 : 0);
    EXPECT_EQ(std::strcmp(Sectors[10].PortType, "emt"), 0);  // port types stay
    EXPECT_EQ(Sectora[10].WarpTo[0], 20);                    // and warps
    // Each sentence on a row of its own, none cut at the screen's edge.
    qv::ScreenModel shown;
    shown.WriteText(console.output());
    const std::string screen = shown.ScreenText();
    for (const char* row :
         {"Clearing the explored sectors means the /u and /e commands will identify\n",
          "all sectors as unexplored permiting you to traverse the entire universe\n",
          "again.  The port and warp to information is not cleared.\n"})
      EXPECT_NE(screen.find(row), std::string::npos) << screen;
  }
}

TEST_F(ExploreTest, AtTheTargetAHoloScanWhenEnoughNeighboursAreUnexplored) {
  const struct {
    int16_t unexplored, n;
    const char* sent;
  } cases[] = {
      {3, 3, "S"},  // as many as the number typed: scan
      {2, 3, ""},   // fewer: on to the next leg (ESC in the window stops it here)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unexplored);
    Fresh();
    Prepare();
    HoloScanOn = 1;
    AutoExploreOn = c.n;
    GoToSector = CurrSector;
    UnexploredCount = c.unexplored;
    if (c.sent[0] == '\0') console.PushKeys("\x1b");
    AutoExploreTime();
    EXPECT_EQ(line->sent().substr(0, 1), c.sent);
  }
}

// The next leg is the next leg wherever the ship is: in the sector whose
// number was typed with /Ne, and whatever was typed last (a "0" in the options).
TEST_F(ExploreTest, TheNextLegIgnoresTheNumberTypedAndTheLastInput) {
  ExploreScanningOn = 1;
  DensityThreshold = 9999;
  CurrTurn = 500;
  AutoExploreOn = 10;  // /10e, and the ship is in sector 10
  GoToSector = CurrSector;
  std::strcpy(InputLine, "0");
  line->When("20\r",
             "\r\nWarping to Sector 20\r\n\r\nSector  : 20 in uncharted space.\r\n"
             "Warps to Sector(s) :  10 - 30\r\n");
  AutoExploreTime();
  EXPECT_EQ(line->sent(), "20\r");
  EXPECT_EQ(AutoExploreOn, 10);
  EXPECT_EQ(GoToSector, 30);
}

}  // namespace
