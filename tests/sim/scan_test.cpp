// Long range scans: the density scan's lines as captured, the holographic
// scan's sequence, and what a scan teaches the ship's computer.
#include <gtest/gtest.h>

#include "sim/screens.h"
#include "sim_test_util.h"

namespace qv::sim {
namespace {

using testing::Lines;
using testing::Play;
using testing::TestGame;

// No colour codes, version 2.00. A version of 103 in the second field selects the 1.03 layout.
const Style kPlain{false, 200};

TEST(Scan, DensityLinesAsCaptured) {
  auto ex = testing::Examples("scans.txt").at(0);
  ASSERT_TRUE(ex.authentic());
  auto real = Lines(ex.body);
  std::vector<DensityView> rows = {
      {26, true, 0, 6, 0, false},     {143, false, 0, 3, 0, false},  {154, false, 462, 2, 0, false},
      {309, false, 100, 2, 0, false}, {406, true, 100, 4, 0, false}, {725, true, 100, 6, 44, true},
  };
  // The title, the heading and the rows are joined before the comparison, so the blank lines
  // between them and the order of the rows are checked against the capture too.
  std::string mine = "Long Range Scan\r\n\r\n" + DensityHeading(kPlain);
  for (const auto& r : rows) mine += DensityLine(r, kPlain);
  EXPECT_EQ(Lines(mine), real);
  EXPECT_EQ(Lines(DensityLine(rows[4], {false, 103}))[0],
            "Sector   406  ==>            100  Warps : 4")
      << "version 1.03 stops at the warp count";
}

TEST(Scan, HoloScanShowsTheNeighboursThenTheSector) {
  GameSetup setup;
  setup.ship.holo_scanner = true;
  TestGame t(setup);
  // Read before the scan, because Play changes the game it is given and the turn line prints the
  // count after the deduction.
  int turns = t.game.player().turns;
  auto lines = Lines(Play(t.game, "SH"));
  // The title is the anchor: the lines after it are checked by their distance from it, so an extra
  // or lost blank line fails the test.
  auto at = std::find(lines.begin(), lines.end(), "Long Range Scan");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at + 1), "Select (H)olo Scan or (D)ensity Scan or (Q)uit? [D]");
  EXPECT_EQ(*(at + 2), "One turn deducted, " + std::to_string(turns - 1) + " turns left.");
  EXPECT_EQ(*(at + 3), "");
  EXPECT_EQ(*(at + 4), "Sector  : 2 in The Federation (unexplored).");
  // The search starts at the scan and not at the top, because a session opens with the display of
  // sector 1 and that line would match first.
  auto last = std::find(at, lines.end(), "Sector  : 1 in The Federation.");
  ASSERT_NE(last, lines.end());
  // The range ends before the display of the ship's own sector, which does list its warps.
  EXPECT_EQ(std::count_if(at, last, [](const std::string& l) { return l.rfind("Warps", 0) == 0; }),
            0)
      << "neighbours are shown without their warps";
  EXPECT_EQ(*(last + 4), "Warps to Sector(s) :  2 - 3 - 4 - 5 - 6 - 7")
      << "scanned sectors are known: no parentheses";
  EXPECT_EQ(t.game.player().turns, turns - 1);
  // A scan makes a sector known but not explored. Only the first is enough for the computer's
  // reports; the sector display still marks it as unexplored.
  EXPECT_FALSE(t.game.Explored(2));
  EXPECT_TRUE(t.game.Known(2));
}

TEST(Scan, ScannedSectorsAreKnownToTheComputer) {
  GameSetup setup;
  setup.ship.holo_scanner = true;
  TestGame t(setup);
  // Both dialogues run on the same game. The first asks before any scan and leaves the computer
  // with Q; the second scans with S and H and asks again, so the scan is what changes the answer.
  std::string before = Play(t.game, "CI4\rQ");
  EXPECT_NE(before.find("You have never visted sector 4."), std::string::npos);
  std::string after = Play(t.game, "SHCI4\rQ");
  EXPECT_NE(after.find("Sector 4 has warps to sector(s) :  "), std::string::npos);
}

TEST(Scan, ShipsWithoutAHoloScanner) {
  GameSetup density;
  // With the density scanner alone there is no choice to make: S goes straight to the listing, and
  // the turns stay at the full day's number.
  density.ship.density_scanner = true;
  TestGame d(density);
  std::string out = Play(d.game, "S");
  EXPECT_NE(out.find("Long Range Scan\r\n\r\n                          Relative Density Scan"),
            std::string::npos);
  EXPECT_EQ(out.find("Select (H)olo"), std::string::npos);
  EXPECT_EQ(d.game.player().turns, d.game.player().turns_per_day) << "a density scan is free";
  TestGame none;
  EXPECT_NE(Play(none.game, "S").find("You don't have a long range scanner."), std::string::npos);
  GameSetup tired;
  tired.ship.holo_scanner = true;
  // The ship has the scanner but no turn to pay with, so the refusal comes from the turn count and
  // not from the equipment.
  tired.player.turns = 0;
  TestGame z(tired);
  EXPECT_NE(Play(z.game, "SH").find("You don't have any turns left."), std::string::npos);
}

TEST(Scan, DensityCountsWhatIsInTheSector) {
  TestGame t;
  Game& g = t.game;
  // The search wants a sector whose density starts at 0, so a port, a planet or navhaz rules it
  // out. If none is found, s stays 0 and the assertion below stops the test.
  int s = 0;
  for (int i = 11; i <= g.universe().size && !s; ++i) {
    const Sector& sec = g.universe().at(i);
    if (!sec.port.exists() && sec.planets.empty() && sec.navhaz == 0) s = i;
  }
  ASSERT_NE(s, 0);
  EXPECT_EQ(g.Density(s), 0);
  g.state().universe.at(s).port.port_class = 3;
  EXPECT_EQ(g.Density(s), 100);
  // The planet and the ten fighters are added together, and the test fixes their sum: 650 less the
  // port's 100 leaves 550 for both.
  g.state().universe.at(s).planets.push_back({'M', "x"});
  g.state().fighters[static_cast<int16_t>(s)].count = 10;
  EXPECT_EQ(g.Density(s), 650);
}

// K at the command prompt: version 2 asks which list, 1.03 shows both; the
// lists follow what the ship knows (visited or holo-scanned sectors).
TEST(Scan, KnownSectorsAndPorts) {
  GameSetup setup;
  setup.ship.holo_scanner = true;
  TestGame t(setup);
  // Built from the universe's own data with the game's line formatter, so the expected text
  // follows the name and class that sector 1 really has.
  const std::string sol = PortLineText(t.game.universe().at(1).port.name,
                                       t.game.universe().at(1).port.port_class, kPlain);
  // The three flags say what the reply must hold. A false flag is checked as strictly as a true
  // one: the text must then be absent.
  struct Case {
    const char* keys;
    Style style;
    bool asked, sectors, ports;
  } cases[] = {
      {"K1", kPlain, true, true, false},
      {"K2", kPlain, true, false, true},
      {"KQ", kPlain, true, false, false},
      {"K", {false, 103}, false, true, true},
  };
  // The cases share one game. That works because none of their keys moves the ship or scans, so
  // sector 1 stays the only known sector throughout.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const std::string out = Play(t.game, c.keys, c.style);
    // The echoed key and its line end take 5 characters with the colon and blank, so k + 5 is
    // where the reply begins. Cutting there lets the question be tested as a prefix.
    const size_t k = out.find(": K\r\n");
    ASSERT_NE(k, std::string::npos) << out;
    const std::string reply = out.substr(k + 5);
    EXPECT_EQ(reply.rfind("Scan which (1=sectors, 2=ports) ? ", 0) == 0, c.asked) << reply;
    EXPECT_EQ(reply.find("You know the following sectors:\r\n     1\r\n") != std::string::npos,
              c.sectors)
        << reply;
    EXPECT_EQ(reply.find("You know of the following ports:\r\n    1 : " + sol + "\r\n") !=
                  std::string::npos,
              c.ports)
        << reply;
    EXPECT_NE(reply.find("Command [TL="), std::string::npos) << "back at the prompt";
  }
  // This comes after the loop because the scan adds to what the ship knows; run earlier, it would
  // change the lists the cases expect.
  const std::string scanned = Play(t.game, "SHK1");
  const size_t list = scanned.find("You know the following sectors:\r\n");
  ASSERT_NE(list, std::string::npos);
  // The heading with its line end is 33 characters. Seven numbers of six columns each plus the
  // line end make 44, so an eighth sector would show up as a mismatch.
  EXPECT_EQ(scanned.substr(list + 33, 44), "     1     2     3     4     5     6     7\r\n")
      << "scanned neighbours are known";
}

}  // namespace
}  // namespace qv::sim

namespace qv::sim {
namespace {

TEST(Interrogation, ListingsAsCaptured) {
  auto ex = testing::Examples("cim.txt").at(0);
  ASSERT_TRUE(ex.authentic());
  auto real = testing::Lines(ex.body);
  // The last argument is the width of a sector number: 5 for this capture, and 4 for the universe
  // of the third example below.
  EXPECT_EQ(testing::Lines(CimWarpLine(1, {2, 3, 4, 5, 6, 7}, 5))[0], real[1]);
  EXPECT_EQ(testing::Lines(CimWarpLine(5, {1, 4, 6, 1052, 2512, 3182}, 5))[0], real[5]);
  Port p;
  p.port_class = 5;  // SBS: buys Organics
  p.capacity = {2030, 2920, 2850};
  p.quantity = {2030, 2920, 2850};
  // Sector 3 of the capture: Fuel Ore sold, Organics bought, Equipment sold.
  EXPECT_EQ(testing::Lines(CimPortLine(3, p, 5))[0], real[15]);
  auto ex3 = testing::Examples("cim.txt").at(2);
  // The example's line begins with a "#" that CimPortLine does not write, so it is put in front
  // here.
  EXPECT_EQ("#" + testing::Lines(CimPortLine(
                      3,
                      [] {
                        Port q;
                        q.port_class = 5;  // SBS
                        q.capacity = q.quantity = {2610, 1340, 1960};
                        return q;
                      }(),
                      4))[0],
            testing::Lines(ex3.body)[0])
      << "a universe of four-digit sectors uses four columns";
}

TEST(Interrogation, EnteredWithTheInterrogationKeysAndLeftWithQ) {
  testing::TestGame t;
  std::string out = testing::Play(t.game,
                                  "4\r1\rC\xe2\x9a\xb5\x87\xf1\xac"
                                  "IRQQ");
  size_t cim = out.find("\r\n: \r\n");
  ASSERT_NE(cim, std::string::npos);
  const Sector& s1 = t.game.universe().at(1);
  const Sector& s4 = t.game.universe().at(4);
  // The expected text is framed by the prompts on both sides, so a third sector in the listing
  // would break the match.
  std::string warps = CimWarpLine(1, s1.warps, 4) + CimWarpLine(4, s4.warps, 4);
  EXPECT_NE(out.find(": \r\n" + warps + "\r\n: "), std::string::npos)
      << "only known sectors, then the prompt again";
  // The generated universe decides whether sector 4 has a trading port, so the port listing is
  // checked only when it does.
  if (s4.port.trades_goods()) {
    EXPECT_NE(out.find(": \r\n" + CimPortLine(4, s4.port, 4) + "\r\n: "), std::string::npos);
  }
  EXPECT_NE(out.find("\r\n: ENDINTERROG\r\n"), std::string::npos);
  EXPECT_NE(out.find("<Computer deactivated>"), std::string::npos);
  EXPECT_EQ(out.find("IR", cim), std::string::npos) << "keys are not echoed";
}

}  // namespace
}  // namespace qv::sim

namespace qv::sim {
namespace {

TEST(Probe, FliesTheCourseShowingEachSectorAsCaptured) {
  auto ex = testing::Examples("ether_probe.txt").at(0);
  ASSERT_TRUE(ex.authentic());
  auto real = testing::Lines(ex.body);
  GameSetup setup;
  setup.ship.probes = 2;
  testing::TestGame t(setup);
  // The course is taken from the game itself before the launch. More than three entries, the start
  // included, give the probe at least three sectors to enter.
  std::vector<int16_t> course = t.game.Course(1, 600);
  ASSERT_GT(course.size(), 3u);
  std::string out = testing::Play(t.game, "E600\r");
  EXPECT_NE(out.find("Ether Probe loaded in launch tube, 1 remaining.\r\n"
                     "Please enter a destination for this probe : 600\r\n"),
            std::string::npos);
  auto lines = testing::Lines(out);
  // course[0] is the sector the ship stands in, so the first sector entered is course[1].
  auto at =
      std::find(lines.begin(), lines.end(), "Probe entering sector : " + std::to_string(course[1]));
  ASSERT_NE(at, lines.end());
  // The capture's rhythm: the entering line, a blank, the display, a blank.
  EXPECT_EQ(real[0].rfind("Probe entering sector : ", 0), 0u);
  EXPECT_EQ(real[1], "");
  EXPECT_EQ(real[2].rfind("Sector  : ", 0), 0u);
  EXPECT_EQ(*(at + 1), "");
  // Only the first line of the expected display is compared: it is cut to the length of the
  // printed line.
  EXPECT_EQ(*(at + 2), SectorDisplay(
                           [&] {
                             SectorView v = ViewOfSector(t.game, course[1]);
                             v.show_warps = false;
                             return v;
                           }(),
                           {false, 200})
                           .substr(0, (at + 2)->size()));
  for (size_t i = 1; i < course.size(); ++i) {
    EXPECT_NE(out.find("Probe entering sector : " + std::to_string(course[i]) +
                       "\r\n\r\nSector  : " + std::to_string(course[i]) + " "),
              std::string::npos);
    EXPECT_TRUE(t.game.Known(course[i]));
    // As with a holographic scan, the sectors flown through become known without counting as
    // explored.
    EXPECT_FALSE(t.game.Explored(course[i]));
  }
  EXPECT_EQ(lines.back().rfind("Command [", 0), 0u);
  // The last line is the prompt, so the closing message stands third from the end with one line
  // between them.
  EXPECT_EQ(*(lines.end() - 3), real.back()) << "Probe Self Destructs";
  EXPECT_EQ(t.game.ship().probes, 1);
  EXPECT_EQ(t.game.player().sector, 1);
}

TEST(Probe, NoProbesAndBadDestinations) {
  testing::TestGame none;
  EXPECT_NE(testing::Play(none.game, "E").find("You do not have any Ether Probes."),
            std::string::npos);
  GameSetup setup;
  setup.ship.probes = 1;
  testing::TestGame t(setup);
  // Three destinations are refused in one session. The probe count is read once at the end, so
  // none of the three may use up the probe.
  std::string out = testing::Play(t.game, "E0\rE1\rE9999\r");
  EXPECT_NE(out.find("Probe launch aborted."), std::string::npos);
  EXPECT_NE(out.find("Invalid sector number."), std::string::npos);
  EXPECT_EQ(t.game.ship().probes, 1) << "a probe that did not fly is kept";
}

}  // namespace
}  // namespace qv::sim
