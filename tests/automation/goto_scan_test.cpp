// The go-to's density verdicts and holo scan against the game's exact text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/main_loop.h"
#include "automation/goto.h"
#include "database/run_options.h"
#include "database/sectors.h"
#include "session/game_state.h"
#include "session/scrollback.h"
#include "trade_fixture.h"

namespace {

using namespace qv;

const char kPrompt[] = "\r\nCommand [TL=00:00:00]:[234] (?=Help)? : ";
const char kMenu[] = "\r\nSelect (H)olo Scan or (D)ensity Scan or (Q)uit? [D] ";
const std::string kHeading =
    "\r\n\r\n                          Relative Density Scan\r\n"
    "-----------------------------------------------------------------------------\r\n";

class GoToScanTest : public qvtest::TradeTest {
 protected:
  void SetUp() override {
    TradeTest::SetUp();
    Prepare();
  }
  void Prepare() {
    MakeDatabase(1000);
    CurrSector = 234;
    HoloScanOn = 1;
    GoToSectors[0] = 456;
    GoToCount = 1;
    GoToIndex = 0;
  }
};

// A v200 density line.
std::string Line200(const char* sector, const char* density, const char* navhaz,
                    const char* anomaly) {
  return std::string("Sector ") + sector + " ==>  " + density +
         "  Warps : 2    NavHaz :  " + navhaz + "%    Anom : " + anomaly + "\r\n";
}

TEST_F(GoToScanTest, DensityVerdicts) {
  struct Case {
    const char* name;
    int16_t version, threshold, navhaz_threshold, next;
    const char* next_port;
    std::string game;  // after "S"; the menu is answered "D" unless the scan starts at once
    int16_t result;
    const char* said;  // what the program printed, in part
  } cases[] = {
      {"below the threshold", 200, 141, 1, 456, "SBB",
       kHeading + Line200("  456 ", "           100", "   0", "No") + kPrompt, 1,
       "Proceeding into this sector."},
      {"at the threshold", 200, 141, 1, 456, "SBB",
       kHeading + Line200("  456 ", "           141", "   0", "No") + kPrompt, 0,
       "Density at/above threshold.  Take over."},
      {"thousands", 200, 5001, 1, 456, "SBB",
       kHeading + Line200("  456 ", "            5T", "   0", "No") + kPrompt, 1, "Proceeding"},
      {"millions", 200, 5001, 1, 456, "SBB",
       kHeading + Line200("  456 ", "            5M", "   0", "No") + kPrompt, 0,
       "Density at/above"},
      {"thousands at the threshold", 200, 5000, 1, 456, "SBB",
       kHeading + Line200("  456 ", "            5T", "   0", "No") + kPrompt, 0,
       "Density at/above"},
      {"NavHaz", 200, 141, 1, 456, "SBB",
       kHeading + Line200("  456 ", "             0", "   5", "No") + kPrompt, 0,
       "NavHaz at/above threshold.  Take over."},
      {"NavHaz below its threshold", 200, 141, 10, 456, "SBB",
       kHeading + Line200("  456 ", "             0", "   5", "No") + kPrompt, 1, "Proceeding"},
      {"NavHaz 0 never stops", 200, 141, 0, 456, "SBB",
       kHeading + Line200("  456 ", "             0", "   0", "No") + kPrompt, 1, "Proceeding"},
      {"anomaly", 200, 141, 1, 456, "SBB",
       kHeading + Line200("  456 ", "             0", "   0", "Yes") + kPrompt, 0,
       "Annom set to Yes.  Take over."},
      {"FedSpace is never dense", 200, 141, 1, 5, "   ",
       kHeading + Line200("    5 ", "           500", "   0", "No") + kPrompt, 1, "Proceeding"},
      {"the StarDock is never dense", 200, 141, 1, 456, "999",
       kHeading + Line200("  456 ", "           500", "   0", "No") + kPrompt, 1, "Proceeding"},
      {"the next sector among others, unexplored", 200, 141, 1, 456, "SBB",
       kHeading + Line200("( 300)", "           900", "   0", "Yes") +
           Line200("( 456)", "            50", "   0", "No") + kPrompt,
       1, "Proceeding"},
      {"version 1.03", 103, 141, 1, 456, "SBB",
       kHeading + "Sector  456  ==>   100   Warps : 2\r\n" + kPrompt, 1, "Proceeding"},
      {"version 1.03 dense", 103, 141, 1, 456, "SBB",
       kHeading + "Sector  456  ==>   300   Warps : 2\r\n" + kPrompt, 0, "Density at/above"},
      {"a 1.03 line while the version is taken for 2", 200, 141, 1, 456, "SBB",
       kHeading + "Sector  456  ==>   100   Warps : 2\r\n" + kPrompt, 1, "Proceeding"},
      {"a 2 line while the version is taken for 1.03", 103, 141, 1, 456, "SBB",
       kHeading + Line200("  456 ", "             0", "   0", "Yes") + kPrompt, 0,
       "Annom set to Yes."},
      {"the next sector not listed", 200, 141, 1, 456, "SBB",
       kHeading + Line200("( 300)", "             0", "   0", "No") + kPrompt, 0,
       "Synchronization lost."},
      {"interdicted after the scan", 200, 141, 1, 456, "SBB",
       kHeading + Line200("  456 ", "           100", "   0", "No") +
           "\r\nChoose your action (A,R,S,?) ",
       0, "Proceeding"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Prepare();
    TWVersion = c.version;
    DensityThreshold = c.threshold;
    NavHazThreshold = c.navhaz_threshold;
    GoToSectors[0] = c.next;
    std::memcpy(Sectors[c.next].PortType, c.next_port, 4);
    line->When("S", kMenu);
    line->When("D", c.game);
    console.ClearOutput();
    EXPECT_EQ(DensityScanOK(), c.result);
    EXPECT_EQ(line->sent(), "SD");
    EXPECT_NE(console.output().find(c.said), std::string::npos) << console.output();
  }
}

TEST_F(GoToScanTest, DensityScanOffOrNoScannerSendsNothing) {
  DensityThreshold = 9999;
  EXPECT_EQ(DensityScanOK(), 1);
  DensityThreshold = 141;
  HoloScanOn = 0;
  DensityScanOn = 0;
  EXPECT_EQ(DensityScanOK(), 1);
  EXPECT_EQ(line->sent(), "");
}

TEST_F(GoToScanTest, ADensityScannerAloneScansAtOnce) {
  HoloScanOn = 0;
  DensityScanOn = 1;
  line->When("S", std::string("\r\nLong Range Scan\r\n") + kHeading +
                      Line200("  456 ", "           100", "   0", "No") + kPrompt);
  EXPECT_EQ(DensityScanOK(), 1);
  EXPECT_EQ(line->sent(), "S");
}

TEST_F(GoToScanTest, NoTurnsForTheScanStops) {
  line->When("S", "\r\nYou don't have any turns left.\r\n");
  EXPECT_EQ(DensityScanOK(), 0);
  EXPECT_EQ(line->sent(), "S");
}

const char kDisplays[] =
    "\r\n\r\nSector  : 456 in uncharted space.\r\nPorts   : Foo Hub, Class 3 (SBB)\r\n"
    "\r\nSector  : 300 in uncharted space.\r\n";

TEST_F(GoToScanTest, HoloScanWithTheTurnLineBeforeOrAfterTheDisplays) {
  const struct {
    const char* name;
    std::string game;
    int16_t turns;
  } cases[] = {
      {"turn line first", std::string("\r\nOne turn deducted, 238 turns left.\r\n") + kDisplays,
       238},
      {"turn line last", std::string(kDisplays) + "\r\nOne turn deducted, 238 turns left.\r\n", 99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Prepare();
    ASSERT_TRUE(AllocateScrollBuffer());
    ICmdSent = 1;
    CurrTurn = 100;
    UnexploredCount = 2;
    AutoGoOn = 1;
    line->When("S", kMenu);
    line->When("H", c.game);  // the prompt after it runs the interrogation
    EXPECT_EQ(HoloScan(), 1);
    EXPECT_EQ(UnexploredCount, 0);
    EXPECT_EQ(HoloScanActiveOn, 1);
    EXPECT_EQ(CurrTurn, c.turns);
    EXPECT_EQ(CurrSector, 234);  // the scanned displays are not where the ship is
    AutoGoOn = 0;
    RunUntilIdle();
    // Both scanned sectors wait for the computer, whichever way the turn line came.
    EXPECT_TRUE(Sectors[456].Switch2 & ProcessedSw);
    EXPECT_TRUE(Sectors[300].Switch2 & ProcessedSw);
    EXPECT_EQ(line->sent().substr(0, 2), "SH");
  }
}

TEST_F(GoToScanTest, HoloScanOnADensityOnlyShipStopsAndForgetsTheScanner) {
  AutoGoOn = 1;
  line->When("S", std::string("\r\nLong Range Scan\r\n") + kHeading);
  EXPECT_EQ(HoloScan(), 0);
  EXPECT_EQ(HoloScanOn, 0);
  EXPECT_EQ(AutoGoOn, 0);
  EXPECT_EQ(line->sent(), "S");
}

}  // namespace
