// Destination and fighter paths on the screen, and the sector summary line.
#include "navigation/paths.h"

#include <string>

#include "nav_fixture.h"
#include "session/game_state.h"
#include "session/primitives.h"

namespace qvtest {
namespace {

using namespace qv;

class Paths : public NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    UseScreen();
    AnsiOn = 0;
  }
  void Destination(int16_t from, int16_t to) {
    Command = 'd';
    DestSector = to;
    PreDestinationRecursive(from);
  }
  void Fighters(int16_t player, int16_t to) {
    Command = 'f';
    InputSector = player;
    DestSector = to;
    PreFighterRecursive();
  }
  static void Fighter(int16_t s, uint16_t count) { Sectors[s].Fighters = count; }
};

TEST_F(Paths, SummaryLineAndHeadings) {
  Universe(10);
  Seen(5, "SSB");
  Warps(5, {1, 2});
  Sectors[5].Switch |= LaneSw;
  std::memcpy(Sectors[5].Notation, "ab ", 4);
  Percent(5, "45:");
  Fighter(5, 1200);
  Sectors[5].Switch2 |= ThousandSw;
  Quantities(5, 100, 2000, 30);
  DisplayInfo(0);
  DisplayInfo(5);
  Percent(5, "   ");
  Fighter(5, 0);
  DisplayInfo(5);
  EXPECT_EQ(RowText(1), "Sector  Type  Warps  MSL  Notes  Pcnts  Ftrs     F/O    Org  Equip");
  EXPECT_EQ(RowText(2), "    5    SSB     2   Yes   ab     45:   1200T    100   2000     30");
  EXPECT_EQ(RowText(3), "    5    SSB     2   Yes   ab");
}

TEST_F(Paths, PathToANeighbourIsOneLine) {
  Universe(10);
  Link(1, 2), Link(2, 3), Link(1, 3);
  Destination(1, 3);
  EXPECT_EQ(RowText(1).substr(0, 12), "Hops  Sector");
  EXPECT_EQ(RowText(2), "  1       3    emt     2");
  EXPECT_EQ(RowText(3), "");
  EXPECT_EQ(ArrayIndex, 2);
  EXPECT_EQ(GraphArray[0], 1);
  EXPECT_EQ(GraphArray[1], 3);
  EXPECT_EQ(At(34, 25, 2), " 1");
}

TEST_F(Paths, ShortestPathTakesTheFirstRouteInSlotOrder) {
  Universe(10);
  Warps(1, {4, 2}), Warps(2, {3}), Warps(4, {5}), Warps(5, {3});
  Warps(3, {6}), Warps(6, {7});
  Destination(1, 7);
  EXPECT_EQ(RowText(2).substr(0, 11), "  1       2");
  EXPECT_EQ(RowText(3).substr(0, 11), "  2       3");
  EXPECT_EQ(RowText(5).substr(0, 11), "  4       7");
  Sectors[2].Switch |= AvoidedSw;
  Destination(1, 7);
  EXPECT_EQ(RowText(2).substr(0, 11), "  1       4");
  EXPECT_EQ(RowText(6).substr(0, 11), "  5       7");
  Sectors[4].Switch |= AvoidedSw;
  Destination(1, 7);
  EXPECT_EQ(RowText(3), "Insufficient information exists for this sector");
  EXPECT_EQ(At(34, 25, 2), "22");
}

TEST_F(Paths, PathToItselfIsNeverFound) {
  Universe(10);
  Link(1, 2);
  Destination(1, 1);
  EXPECT_EQ(RowText(3), "Insufficient information exists for this sector");
}

TEST_F(Paths, DestinationAskedForWhenNoneWasTyped) {
  Universe(10);
  Link(1, 2), Link(2, 3);
  screen.PushKeys("3\r");
  Destination(1, 0);
  EXPECT_EQ(DestSector, 3);
  EXPECT_EQ(RowText(3).substr(0, 11), "  2       3");
  EXPECT_EQ(RowText(23), "Enter the destination sector. 3");

  for (const char* keys : {"\x1b", "11\r"}) {
    screen.PushKeys(keys);
    NumFound = 7;
    Destination(1, 0);
    EXPECT_EQ(NumFound, 7);  // no search
    EXPECT_EQ(RowText(25), "");
  }
}

TEST_F(Paths, FighterSectorsNearestTheDestination) {
  Universe(20);
  for (int16_t s = 1; s < 10; ++s) Link(s, static_cast<int16_t>(s + 1));
  Fighter(9, 3), Fighter(5, 1), Fighter(2, 4);
  Fighters(1, 9);
  // The destination itself first, at level 0, then 5 and 2.
  EXPECT_EQ(RowText(1), " 8 Hops         4 Hops         1 Hops");
  EXPECT_EQ(RowText(2), " to   9         to   5         to   2");
  EXPECT_EQ(RowText(4), "   9 emt          5 emt          2 emt");
  EXPECT_EQ(RowText(5), "                  6 emt          3 emt");
  EXPECT_EQ(RowText(11), "                                 9 emt");
  EXPECT_EQ(NumFound, 3);
  EXPECT_EQ(FinalSector, 9);
  EXPECT_EQ(DestSector, 2);  // the last fighter sector examined
  EXPECT_EQ(ArrayIndex, 3);
  EXPECT_EQ(GraphArray[2], 2);
}

TEST_F(Paths, AvoidedFighterSectorAndUnreachablePlayer) {
  Universe(20);
  Link(1, 2), Link(2, 3);
  Link(4, 3);
  Fighter(4, 1);
  Sectors[4].Switch |= AvoidedSw;
  Fighters(1, 3);  // the inner search may enter the avoided fighter sector
  EXPECT_EQ(RowText(1), " 3 Hops");
  Fighters(10, 3);  // the player's sector reaches nothing: 20 hops
  EXPECT_EQ(RowText(1), "20 Hops");
}

TEST_F(Paths, NoFightersAnywhere) {
  Universe(10);
  Link(1, 2);
  Fighters(1, 2);
  EXPECT_EQ(MaxFound, 0);
  EXPECT_EQ(RowText(3), "Insufficient information exists for this sector");
}

}  // namespace
}  // namespace qvtest
