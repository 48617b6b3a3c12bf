// Ether-probe launching: the destination rules over a small database, and the
// launches against scripted game text.
#include "automation/probe_launch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "database/datafile.h"
#include "database/sectors.h"
#include "recognizers/prompts.h"
#include "session/game_state.h"
#include "session/scrollback.h"
#include "support/fixture.h"

namespace qvtest {
namespace {

using namespace qv;

constexpr char kLoaded[] =
    "\r\n<Launch Ether Probe>\r\nEther Probe loaded in launch tube, 4 remaining.\r\n"
    "Please enter a destination for this probe : ";
constexpr char kPrompt[] = "\r\nCommand [TL=00:00:00]:[10] (?=Help)? : ";

class ProbeTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    MakeDatabase(1000);
    CurrSector = 10;
  }
  void Warps(int16_t from, std::vector<int16_t> to) {
    for (size_t i = 0; i < to.size(); ++i) Sectora[from].WarpTo[i] = to[i];
  }
  // A chain 1 > 2 > ... > n, each sector warping to the next.
  void Chain(int16_t n) {
    for (int16_t s = 1; s < n; ++s) Warps(s, {static_cast<int16_t>(s + 1)});
  }
  // Launches with mode against a game that has a probe; what was typed.
  std::string Launch(int16_t mode) {
    line = InstallScriptedLine();
    line->KeepOpen(true);
    line->When("E", kLoaded);
    LaunchEprobe(mode);
    return line->sent();
  }
};

TEST_F(ProbeTest, PathRulesCountTheNewSectorsOnTheWay) {
  struct Case {
    const char* name;
    int16_t mode;
    void (*setup)();
    const char* typed;
    int16_t score;
  } cases[] = {
      // 1 > 2 > ... > 30 from sector 1: the search goes 23 warps deep.
      {"no deeper than 24 levels", 6, [] { CurrSector = 1; }, "E24\r", 24},
      {"never through an avoided sector", 6,
       [] { CurrSector = 1, Sectors[11].Switch |= AvoidedSw; }, "E10\r", 10},
      {"explored sectors are not new", 6,
       [] {
         CurrSector = 1;
         for (int16_t s = 1; s <= 20; ++s) Sectors[s].Switch |= ExploredSw;
       },
       "E24\r", 4},
      {"visited sectors are not new for mode 2", 2,
       [] {
         CurrSector = 1;
         for (int16_t s = 1; s <= 30; ++s) Sectors[s].Switch2 |= VisitedSw;
       },
       "E0\r", 0},
      {"mode 7: neither explored nor visited", 7,
       [] {
         CurrSector = 1;
         for (int16_t s = 1; s <= 5; ++s) Sectors[s].Switch |= ExploredSw;
         for (int16_t s = 6; s <= 10; ++s) Sectors[s].Switch2 |= VisitedSw;
       },
       "E24\r", 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAllState();
    MakeDatabase(1000);
    Chain(30);
    c.setup();
    EXPECT_EQ(Launch(c.mode), c.typed);
    EXPECT_EQ(ProbeScore, c.score);
  }
}

TEST_F(ProbeTest, IncomingWarpRules) {
  // Every dead end (one warp known) has exactly one known sector warping in.
  Warps(100, {200});
  Warps(300, {400});
  Warps(200, {100});
  Warps(400, {300});
  for (int16_t s = 1; s <= NumSectors; ++s)
    if (s % 100 != 0 || s > 400) Sectors[s].Switch2 |= VisitedSw;
  // Mode 0: no sector without incoming warps among them.
  Launch(0);
  EXPECT_EQ(ProbeScore, 0);
  EXPECT_EQ(line->sent(), "E0\r");
  EXPECT_EQ(AutoLaunchOn, 0) << "no endless relaunches nowhere";
  EXPECT_NE(console.output().find("Sector chosen from 0 sectors that have no known sectors "
                                  "warping to them."),
            std::string::npos);
  // Mode 1: all four are candidates, one picked at random.
  const std::string typed = Launch(1);
  EXPECT_EQ(ProbeScore, 4);
  EXPECT_TRUE(typed == "E100\r" || typed == "E200\r" || typed == "E300\r" || typed == "E400\r")
      << typed;
  EXPECT_EQ(AutoLaunchOn, 1);
  EXPECT_EQ(HoloScanActiveOn, 1);
}

TEST_F(ProbeTest, ModeThreeWalksTheDeadEndsAndStartsAgain) {
  Warps(998, {5});
  Warps(999, {5, 6});  // two known warps: skipped
  // 1000 has none: skipped
  LastProbedSector = 990;
  EXPECT_EQ(Launch(3), "E998\r");
  EXPECT_EQ(LastProbedSector, 998);
  // Past the last sector: the question is answered, launching stops.
  EXPECT_EQ(Launch(3), "E0\r");
  EXPECT_EQ(AutoLaunchOn, 0);
  EXPECT_EQ(LastProbedSector, 1);
  Warps(2, {7});
  EXPECT_EQ(Launch(3), "E2\r") << "starts again at sector 2";
}

TEST_F(ProbeTest, NoProbesStopsTheLaunching) {
  line->When("E", "\r\n<Launch Ether Probe>\r\nYou do not have any Ether Probes.\r\n" +
                      std::string(kPrompt));
  Chain(30);
  LaunchEprobe(6);
  EXPECT_EQ(line->sent(), "E");
  EXPECT_EQ(AutoLaunchOn, 0);
  EXPECT_EQ(HoloScanActiveOn, 0);
}

TEST_F(ProbeTest, OtherModeLeavesTheDestinationToThePlayerOnce) {
  Chain(30);
  EXPECT_EQ(Launch(5), "E");
  EXPECT_EQ(AutoLaunchOn, 0);
}

// The command prompt relaunches while AutoLaunchOn holds; a destroyed probe
// ends it.
class ProbeLoopTest : public ProbeTest {
 protected:
  void SetUp() override {
    ProbeTest::SetUp();
    ASSERT_TRUE(AllocateScrollBuffer());
    ICmdSent = 1;
    PromptActions.interrogate = nullptr;  // the sectors are not examined here
    Chain(30);
    CurrSector = 1;
  }
  // The probe's displays of sectors from..to, then its end and the prompt.
  static std::string Flight(int16_t from, int16_t to, bool destroyed) {
    std::string s;
    for (int16_t n = from; n <= to; ++n)
      s += "\r\nProbe entering sector : " + std::to_string(n) +
           "\r\n\r\nSector  : " + std::to_string(n) + " in uncharted space.\r\n";
    return s + (destroyed ? "\r\nProbe Destroyed!\r\n" : "\r\nProbe Self Destructs\r\n") + kPrompt;
  }
  // The computer entered and left at once (nothing examines the sectors here).
  static std::string ComputerInAndOut() {
    return "\r\n<Computer activated>\r\nComputer command [TL=00:00:00]:[1] (?=Help)? Q\r\n"
           "<Computer deactivated>\r\n" +
           std::string(kPrompt);
  }
};

TEST_F(ProbeLoopTest, RelaunchesAtThePromptUntilAProbeIsDestroyed) {
  line->When("E", kLoaded);
  line->When("24\r", Flight(2, 12, false));
  line->When("CQ", ComputerInAndOut());
  line->When("E", kLoaded);  // relaunched from the prompt
  line->When("24\r", Flight(13, 15, true));
  line->When("CQ", ComputerInAndOut());
  line->KeepOpen(true);
  ProbeMode = 6;
  LaunchEprobe(ProbeMode);
  RunUntilIdle();
  EXPECT_EQ(line->pending_rules(), 0u) << line->sent();
  EXPECT_EQ(line->sent(), "E24\rCQE24\rCQ");
  EXPECT_EQ(AutoLaunchOn, 0);
  EXPECT_NE(Sectors[12].Switch2 & VisitedSw, 0);
  EXPECT_NE(console.output().find("Press ESC now to halt lauching of E-probes"), std::string::npos);
}

TEST_F(ProbeLoopTest, NothingLeftToProbeStopsInsteadOfLooping) {
  for (int16_t s = 1; s <= 30; ++s) Sectors[s].Switch2 |= VisitedSw;
  line->When("E", kLoaded);
  line->When("0\r", "\r\nProbe launch aborted.\r\n" + std::string(kPrompt));
  line->KeepOpen(true);
  ProbeMode = 2;
  LaunchEprobe(ProbeMode);
  RunUntilIdle();
  EXPECT_EQ(line->sent(), "E0\r");
  EXPECT_EQ(AutoLaunchOn, 0);
}

}  // namespace
}  // namespace qvtest
