// The database filled from the ship computer against scripted game text:
// /k, /K, /r and the examination after a scan, each case the bytes sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "automation/computer.h"
#include "database/datafile.h"
#include "database/datafile_lock.h"
#include "database/sectors.h"
#include "session/game_state.h"
#include "session/primitives.h"
#include "trade_fixture.h"

namespace {

using Rules = std::vector<std::pair<std::string, std::string>>;

const std::string kComputer = "\r\nComputer command [TL=00:00:00]:[1] (?=Help)? ";
const std::string kMain = "\r\nCommand [TL=00:00:00]:[1] (?=Help)? : ";
const std::string kCim = "\r\n: ";
const std::string kInter = qv::InterString;

class InterrogateTest : public qvtest::TradeTest {
 protected:
  void SetUp() override {
    TradeTest::SetUp();
    Prepare();
  }
  void Prepare() {
    MakeDatabase(1000);
    qv::ReadOnlyOn = 1;  // nothing written to disk
  }
  void Fresh() {
    TradeTest::Fresh();
    Prepare();
  }
  // The game's replies; after the last the line stays up a while, so that
  // the program's last keys still reach it, then drops.
  void Script(const Rules& rules) {
    for (const auto& [sent, reply] : rules) line->When(sent, reply);
    line->When("\x01 never sent", "");
    qv::KeysLooked();  // the keyboard is looked at when the game is silent
  }
  std::vector<int16_t> Warps(int16_t n) {
    std::vector<int16_t> w;
    for (int16_t v : qv::Sectora[n].WarpTo)
      if (v != 0) w.push_back(v);
    return w;
  }
  std::string Class(int16_t n) { return qv::Sectors[n].PortType; }
  std::string Percent(int16_t n) { return std::string(qv::Sectors[n].Percentage, 3); }
};

// The interrogation mode's listings of a small universe with garbage in them.
const std::string kWarpListing =
    "\r\n    1     2     3     4     5     6     7\r\n"
    "    2     1     3    10 \r\n"  // a blank before the CR
    "I\r\n"                         // an echo
    " 1234     1     2\r\n"         // beyond the universe
    "    9     1     2     3     4     5     6     7     8    10\r\n"
    "   10     2  1500     9\r\n"
    "garbage ### here\r\n"
    "  219     9\r\n\r\n: ";
const std::string kPortListing =
    "\r\n    2 - 2520 100%    850 100% - 2380 100%\r\n"
    "  234   2300 100% - 1200  87%    800  45%\r\n"
    " 1200   100  10%   100  10%   100  10%\r\n"
    "   45 0\r\n"
    "   17   1000  50% - 1000  50% - 1000  50%\r\n\r\n: ";

TEST_F(InterrogateTest, FullDownloadStoresWhatTheListingsSay) {
  qv::Command = 'k';
  std::strcpy(qv::Sectors[17].PortType, "000");
  std::memcpy(qv::Sectors[500].Percentage, "555", 3);  // a port no longer listed
  qv::Sectora[10].WarpTo[3] = 77;                      // a warp the listing drops
  qv::LaneList[1] = 17;
  console.PushKeys("y");
  console.PushKeys("610\r");   // the third class 0 port
  console.PushKeys("2000\r");  // beyond the universe: asked again
  console.PushKeys("\r");      // the class 9 port is not known
  Script({{"C", "\r\n<Computer activated>" + kComputer},
          {kInter, kCim},
          {"I", kWarpListing},
          {"R", kPortListing},
          {"Q", "ENDINTERROG" + kComputer},
          {"Q", "\r\n<Computer deactivated>" + kMain}});
  qv::KnownSectors();
  EXPECT_EQ(line->sent(), "C" + kInter + "IRQQ");

  EXPECT_EQ(Warps(1), (std::vector<int16_t>{2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(Warps(2), (std::vector<int16_t>{1, 3, 10}));
  EXPECT_EQ(Warps(9), (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(Warps(10), (std::vector<int16_t>{2, 9}));
  EXPECT_EQ(Warps(219), (std::vector<int16_t>{9}));
  for (int16_t n : {1, 2, 9, 10, 219}) EXPECT_TRUE(qv::Sectors[n].Switch & qv::ExploredSw) << n;
  EXPECT_EQ(Class(219), "emt");

  EXPECT_EQ(Class(2), "BSB");
  EXPECT_EQ(Percent(2), ":::");
  EXPECT_EQ(Class(234), "SBS");
  EXPECT_EQ(Percent(234), ":84");
  EXPECT_EQ(qv::Sectora[234].Quantities[0], 2300);
  EXPECT_EQ(qv::Sectora[234].Quantities[1], 1200);
  EXPECT_EQ(Class(17), "000");  // the class stays, the figures come
  EXPECT_EQ(Percent(17), "555");
  EXPECT_EQ(Class(45), "une");
  EXPECT_EQ(Percent(500), "   ");

  EXPECT_EQ(Class(1), "000");
  EXPECT_EQ(Class(610), "000");
  EXPECT_EQ(qv::LaneList[0], 1);
  EXPECT_EQ(qv::LaneList[1], 17);
  EXPECT_EQ(qv::LaneList[2], 610);
  EXPECT_EQ(qv::LaneList[3], 0);
  // The echo, the sector beyond the universe and the garbage; not the blank
  // after the prompt's colon.
  EXPECT_NE(console.output().find("Did not get warp: 3 line(s) not understood."), std::string::npos)
      << console.output();
}

// The game's own listings, as captured: every line is understood.
TEST_F(InterrogateTest, CleanListingsReportNothingNotUnderstood) {
  qv::Command = 'k';
  console.PushKeys("y");
  console.PushKeys("\r");
  console.PushKeys("\r");
  Script({{"C", "\r\n<Computer activated>" + kComputer},
          {kInter, kCim},
          {"I", "\r\n    1     2     3\r\n    2     1     3\r\n    3     1     2\r\n\r\n: "},
          {"R", "\r\n    2 - 2520 100%    850 100% - 2380 100%\r\n\r\n: "},
          {"Q", "ENDINTERROG" + kComputer},
          {"Q", "\r\n<Computer deactivated>" + kMain}});
  qv::KnownSectors();
  EXPECT_EQ(Warps(3), (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(Class(2), "BSB");
  EXPECT_EQ(console.output().find("not understood"), std::string::npos) << console.output();
}

TEST_F(InterrogateTest, CutOffDownloadKeepsWhatCameAndSendsNothingBlind) {
  qv::Command = 'k';
  std::memcpy(qv::Sectors[2].Percentage, "123", 3);
  console.PushKeys("\r");
  Script({{"C", kComputer},
          {kInter, kCim},
          {"I", "\r\n    1     2     3\r\n    2     1     3\r\n    3     1"}});
  qv::KnownSectors();
  EXPECT_EQ(line->sent(), "C" + kInter + "I");
  EXPECT_EQ(Warps(1), (std::vector<int16_t>{2, 3}));
  EXPECT_EQ(Warps(2), (std::vector<int16_t>{1, 3}));
  EXPECT_TRUE(Warps(3).empty());
  EXPECT_EQ(Percent(2), "123");
  EXPECT_NE(console.output().find("Interrogation stopped"), std::string::npos);
}

TEST_F(InterrogateTest, NoToTheWarningSendsNothing) {
  for (const char* key : {"n", "N", "\x1b"}) {
    Fresh();
    qv::Command = 'k';
    console.PushKeys(key);
    qv::KnownSectors();
    EXPECT_EQ(line->sent(), "") << key;
    EXPECT_EQ(qv::Command, 0) << key;
    Fresh();
    qv::Command = 'r';
    console.PushKeys(key);
    qv::KnownPorts();
    EXPECT_EQ(line->sent(), "") << key;
  }
}

TEST_F(InterrogateTest, PortReportKeepsTheClasses) {
  qv::Command = 'r';
  std::strcpy(qv::Sectors[234].PortType, "BBB");
  console.PushKeys("\r");
  Script({{"C", kComputer}, {kInter, kCim}, {"R", kPortListing}});
  qv::KnownPorts();
  EXPECT_EQ(line->sent(), "C" + kInter + "RQQ");
  EXPECT_EQ(Class(234), "BBB");
  EXPECT_EQ(Percent(234), ":84");
  EXPECT_EQ(Class(2), "une");
  EXPECT_EQ(Percent(2), ":::");
  EXPECT_EQ(qv::PortReportOn, 1);
}

// The computer's answers for one examined sector.
std::string PortAnswer(const std::string& report) {
  return "What sector is the port in? [1] " + report;
}
std::string WarpAnswer(int n, const std::string& warps) {
  return "What sector do you wish to examine? [1] \r\nSector " + std::to_string(n) +
         " has warps to sector(s) :  " + warps + "\r\n" + kComputer;
}
std::string Commerce(const char* name, const char* f, const char* o, const char* e) {
  return "\r\nCommerce report for " + std::string(name) +
         ": 12:00:00 PM Sat Jan 01, 2028\r\n\r\n"
         " Items     Status  Trading % of max OnBoard\r\n"
         " -----     ------  ------- -------- -------\r\n"
         "Fuel Ore   " +
         f + "   2,300    100%       0\r\nOrganics   " + o +
         "   1,200     87%       0\r\nEquipment  " + e + "     800     45%       0\r\n" + kComputer;
}

TEST_F(InterrogateTest, ExaminesEachSectorByItsReport) {
  const struct {
    const char* name;
    std::string report;
    std::string cls;
    int16_t lanes[4];
  } cases[] = {
      {"trading port", Commerce("Foo Hub", "Selling", "Buying", "Buying"), "SBB", {1, 0, 0, 0}},
      {"buys all", Commerce("Foo Hub", "Buying", "Buying", "Buying"), "BBB", {1, 0, 0, 0}},
      {"no port",
       "\r\nI have no information about a port in that sector.\r\n" + kComputer,
       "emt",
       {1, 0, 0, 0}},
      {"class 9",
       "\r\nCommerce report for Stargate Alpha I: 12:00:00 PM\r\n\r\nYou can buy:\r\n" + kComputer,
       "999",
       {1, 0, 0, 456}},
      {"class 0",
       "\r\nCommerce report for Rylos: 12:00:00 PM\r\n\r\nYou can buy:\r\n" + kComputer,
       "000",
       {1, 456, 0, 0}},
  };
  for (const auto& c : cases) {
    Fresh();
    qv::Sectors[456].Switch2 |= qv::ProcessedSw;
    qv::ProcessedCount = 1;
    Script({{"R", PortAnswer(c.report)}, {"456\r", ""}, {"I", WarpAnswer(456, "234 - 300 - 600")}});
    qv::Interrogate(0);
    EXPECT_EQ(line->sent(), "R456\rI456\r") << c.name;
    EXPECT_EQ(Class(456), c.cls) << c.name;
    EXPECT_EQ(Warps(456), (std::vector<int16_t>{234, 300, 600})) << c.name;
    EXPECT_TRUE(qv::Sectors[456].Switch & qv::ExploredSw) << c.name;
    EXPECT_EQ(qv::ProcessedCount, 0) << c.name;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(qv::LaneList[i], c.lanes[i]) << c.name << " " << i;
  }
}

TEST_F(InterrogateTest, ClassZeroPortsKeepTheirOrderAndTakeOneSlot) {
  const std::string sol =
      "\r\nCommerce report for Sol: 12:00:00 PM\r\n\r\nYou can buy:\r\n" + kComputer;
  const struct {
    std::vector<int16_t> found;  // examined in this order (sector order within a run)
    int16_t lane1, lane2;
  } cases[] = {
      {{300, 700}, 300, 700}, {{1, 700}, 700, 0},  // sector 1 is in the list already
  };
  for (const auto& c : cases) {
    Fresh();
    Rules rules;
    for (int16_t n : c.found) {
      qv::Sectors[n].Switch2 |= qv::ProcessedSw;
      ++qv::ProcessedCount;
      rules.push_back({"R", PortAnswer(sol)});
      rules.push_back({"I", WarpAnswer(n, "2")});
    }
    Script(rules);
    qv::Interrogate(0);
    EXPECT_EQ(qv::LaneList[1], c.lane1);
    EXPECT_EQ(qv::LaneList[2], c.lane2);
    EXPECT_EQ(qv::UpdateLanesOn, 1);
  }
  // Found the other way round, across two runs: the smaller still comes first.
  Fresh();
  for (int16_t n : {700, 300}) {
    qv::Sectors[n].Switch2 |= qv::ProcessedSw;
    qv::ProcessedCount = 1;
    NewLine();
    Script({{"R", PortAnswer(sol)}, {"I", WarpAnswer(n, "2")}});
    qv::Interrogate(0);
    qv::Sectors[n].Switch2 &= static_cast<uint8_t>(~qv::ProcessedSw);
  }
  EXPECT_EQ(qv::LaneList[1], 300);
  EXPECT_EQ(qv::LaneList[2], 700);
}

TEST_F(InterrogateTest, KnownListMarksExploredAndExaminesTheUnknown) {
  qv::Command = 'K';
  std::strcpy(qv::Sectors[2].PortType, "SSB");
  Script(
      {{"CKE\r", "\r\n<Computer activated>" + kComputer +
                     "Which sectors: (E)xplored or (A)voided ? E\r\n"
                     "You have explored the following sectors:\r\n"
                     "     1     2    45  1200     0\r\n" +
                     kComputer + kComputer},
       {"R", PortAnswer(Commerce("Foo", "Buying", "Selling", "Buying"))},
       {"I", WarpAnswer(1, "2 - 3")},
       {"R", PortAnswer("\r\nI have no information about a port in that sector.\r\n" + kComputer)},
       {"I", WarpAnswer(45, "2 - 1234 - 46")},
       {"Q", "\r\n<Computer deactivated>" + kMain}});
  qv::KnownSectors();
  EXPECT_EQ(line->sent(), "CKE\rR1\rI1\rR45\rI45\rQ");
  for (int16_t n : {1, 2, 45}) EXPECT_TRUE(qv::Sectors[n].Switch & qv::ExploredSw) << n;
  EXPECT_EQ(Class(1), "BSB");  // as the computer reported it
  EXPECT_EQ(Class(2), "SSB");  // known: not examined
  EXPECT_EQ(Class(45), "emt");
  EXPECT_EQ(Warps(45), (std::vector<int16_t>{2, 46}));
  EXPECT_EQ(qv::ProcessedCount, 0);
}

// ESC in the examination drops the sectors still waiting, so that the next
// prompt does not start it again; what was read stays.
TEST_F(InterrogateTest, EscInTheExaminationDropsTheRestOfTheQueue) {
  for (int16_t n : {45, 46, 47}) qv::Sectors[n].Switch2 |= qv::ProcessedSw;
  qv::ProcessedCount = 3;
  Script(
      {{"R", PortAnswer("\r\nI have no information about a port in that sector.\r\n" + kComputer)},
       {"I", WarpAnswer(45, "44 - 46")},
       {"R", "What sector is the port in? [1] "}});
  line->KeepOpen(true);
  console.PushKeys("\x1b");
  qv::Interrogate(0);
  EXPECT_EQ(line->sent(), "R45\rI45\rR46\r");
  EXPECT_EQ(Class(45), "emt");
  EXPECT_EQ(Warps(45), (std::vector<int16_t>{44, 46}));
  EXPECT_EQ(Class(46), "une");
  EXPECT_FALSE(qv::Sectors[46].Switch & qv::ExploredSw);
  EXPECT_EQ(qv::ProcessedCount, 0);
  for (int16_t n : {46, 47}) EXPECT_FALSE(qv::Sectors[n].Switch2 & qv::ProcessedSw) << n;
}

// After every twenty sectors: a save and one second in which ESC ends it.
TEST_F(InterrogateTest, EveryTwentySectorsASecondToStop) {
  for (bool esc : {false, true}) {
    Fresh();
    Rules rules;
    for (int16_t n = 100; n < 122; ++n) {
      qv::Sectors[n].Switch2 |= qv::ProcessedSw;
      ++qv::ProcessedCount;
      rules.push_back({"R", PortAnswer("\r\nI have no information about a port.\r\n" + kComputer)});
      rules.push_back({"I", WarpAnswer(n, "2")});
    }
    Script(rules);
    if (esc) console.PushKeys("\x1b");  // waiting through the twenty
    clock.ClearDelays();
    qv::Interrogate(0);
    EXPECT_EQ(std::count(clock.delays().begin(), clock.delays().end(), 1000), 1) << esc;
    EXPECT_EQ(Class(119), "emt") << esc;
    EXPECT_EQ(Class(120), esc ? "une" : "emt") << esc;
    EXPECT_EQ(qv::ProcessedCount, 0) << esc;
  }
}

// The computer's prompt ends the list of explored sectors, whether the game
// prints it once (the 'C' of "Computer command" is no part of a list) or
// once more for the Enter after the answer: nothing waits for a line end.
TEST_F(InterrogateTest, ThePromptEndsTheKnownList) {
  for (int prompts : {1, 2}) {
    SCOPED_TRACE(prompts);
    Fresh();
    qv::Command = 'K';
    std::string after_list;
    for (int i = 0; i < prompts; ++i) after_list += kComputer;
    Script({{"CKE\r", "\r\n<Computer activated>" + kComputer +
                          "Which sectors: (E)xplored or (A)voided ? E\r\n"
                          "You have explored the following sectors:\r\n"
                          "\x1b[1;36m    45   300\r\n   301\x1b[0m\r\n" +
                          after_list},
            {"R",
             PortAnswer("\r\nI have no information about a port in that sector.\r\n" + kComputer)},
            {"I", WarpAnswer(45, "300")},
            {"R", PortAnswer(Commerce("Foo", "Buying", "Selling", "Buying"))},
            {"I", WarpAnswer(300, "45 - 301")},
            {"R", PortAnswer(Commerce("Bar", "Selling", "Selling", "Buying"))},
            {"I", WarpAnswer(301, "300")},
            {"Q", "\r\n<Computer deactivated>" + kMain}});
    const int64_t started = clock.NowMs();
    qv::KnownSectors();
    EXPECT_EQ(line->sent(), "CKE\rR45\rI45\rR300\rI300\rR301\rI301\rQ");
    EXPECT_LT(clock.NowMs() - started, qv::ReadTimeout * 1000) << "no reading gave up";
    EXPECT_EQ(Class(301), "SSB");
  }
}

// ESC, or the line dropping, at every wait of /k, /K and /r: the command
// ends where it stands, with no key sent past the one left unanswered.
TEST_F(InterrogateTest, EscOrADropAtEveryWaitEnds) {
  const Rules full_k = {{"C", kComputer},
                        {kInter, kCim},
                        {"I", kWarpListing},
                        {"R", kPortListing},
                        {"Q", "ENDINTERROG" + kComputer},
                        {"Q", kMain}};
  const Rules full_K = {
      {"CKE\r", "You have explored the following sectors:\r\n  45\r\n" + kComputer},
      {"R", PortAnswer(Commerce("Foo", "Buying", "Selling", "Buying"))},
      {"I", WarpAnswer(45, "2 - 46")},
      {"Q", kMain}};
  const Rules full_r = {{"C", kComputer}, {kInter, kCim}, {"R", kPortListing}};
  const struct {
    char command;
    const Rules* rules;
    std::vector<std::string> sent;  // by the rule the script stops before
  } commands[] = {
      {'k',
       &full_k,
       {"C", "C" + kInter, "C" + kInter + "I", "C" + kInter + "IR", "C" + kInter + "IRQQ",
        "C" + kInter + "IRQQ"}},
      {'K', &full_K, {"CKE\r", "CKE\rR", "CKE\rR45\rI", "CKE\rR45\rI45\rQ"}},
      {'r', &full_r, {"C", "C" + kInter, "C" + kInter + "R"}},
  };
  for (const auto& c : commands) {
    for (size_t cut = 0; cut < c.rules->size(); ++cut) {
      for (bool esc : {true, false}) {
        Fresh();
        qv::Command = c.command;
        if (c.command != 'K') console.PushKeys("y");
        if (c.command == 'k' && cut >= 4) console.PushKeys("\r\r");  // class 0 and 9 questions
        if (esc) {
          line->KeepOpen(true);
          console.PushKeys("\x1b");
        }
        Script(Rules(c.rules->begin(), c.rules->begin() + static_cast<long>(cut)));
        if (c.command == 'r')
          qv::KnownPorts();
        else
          qv::KnownSectors();
        const std::string where =
            std::string(1, c.command) + " " + std::to_string(cut) + (esc ? " ESC" : " dropped");
        EXPECT_EQ(line->sent(), c.sent[cut]) << where;
        EXPECT_EQ(qv::ProcessedCount, 0) << where;
        EXPECT_EQ(qv::PortReportOn, 0) << where;
      }
    }
  }
}

}  // namespace
