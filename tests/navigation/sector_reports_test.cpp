// Sector reports: the neighbourhood display, port search, warp report,
// notations and the inaccessible-sector editor, read off the screen.
#include "navigation/sector_reports.h"

#include <string>

#include "nav_fixture.h"
#include "navigation/search_engine.h"
#include "session/game_state.h"
#include "session/primitives.h"

namespace qvtest {
namespace {

using namespace qv;

class SectorReports : public NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    UseScreen();
    AnsiOn = 0;
  }
  static void Note(int16_t s, const char* n) { std::memcpy(Sectors[s].Notation, n, 4); }
};

// Sector 1 warps to 2..7; each of those to five sectors of its own, and each
// of those to five more.
TEST_F(SectorReports, NeighbourhoodFillsTheWidthAndContinues) {
  Universe(1000);
  int16_t next = 100;
  for (int16_t s = 2; s <= 7; ++s) {
    Link(1, s);
    for (int16_t k = 0; k < 5; ++k) {
      int16_t t = static_cast<int16_t>(10 * s + k);
      Link(s, t);
      for (int16_t j = 0; j < 5; ++j) Link(t, next++);
    }
  }
  AdjacentSectors(1, 0);
  EXPECT_EQ(At(1, 1, 2), "2 ");
  EXPECT_EQ(At(1, 2, 3), "emt");
  EXPECT_EQ(At(1, 4, 2), "1 ");  // the first level-2 entry is the start: "pre"
  EXPECT_EQ(At(1, 5, 3), "pre");
  EXPECT_EQ(At(1, 7, 2), "20");
  EXPECT_EQ(At(5, 7, 3), "2  ");  // its level 3 starts AdjacentWidth further
  EXPECT_EQ(At(5, 8, 3), "pre");
  EXPECT_EQ(At(9, 7, 3), "100");
  EXPECT_EQ(At(9, 8, 3), "emt");
  EXPECT_EQ(At(42, 24, 21), "Sector(s) not shown: ");
  int16_t cont = ContWarp;
  EXPECT_GT(cont, 0);
  std::string rest = RowText(24).substr(62);
  EXPECT_EQ(rest.substr(0, 1), std::to_string(Sectora[1].WarpTo[cont]));
  AdjacentSectors(1, cont);
  EXPECT_EQ(At(1, 1, 1), std::to_string(Sectora[1].WarpTo[cont]));
  EXPECT_GT(ContWarp, cont);  // this screen is full again
  AdjacentSectors(1, 5);
  EXPECT_EQ(At(42, 24, 12), "Continuation");
  EXPECT_EQ(At(1, 1, 1), "7");
  EXPECT_EQ(ContWarp, 0);
}

// Five-digit sectors keep a blank between the columns of their level 3.
TEST_F(SectorReports, NeighbourhoodColumnsOfFiveDigitSectorsStayApart) {
  Universe(20000);
  AdjacentWidth = AdjacentWidthFor(NumSectors);
  Link(1, 12345), Link(12345, 19990), Link(19990, 19991), Link(19990, 19992);
  AdjacentSectors(1, 0);
  EXPECT_EQ(At(1, 1, 6), "12345 ");
  EXPECT_EQ(At(1, 7, 24), "19990 12345 19991 19992 ");
  EXPECT_EQ(At(7, 8, 3), "pre");
  EXPECT_EQ(At(13, 8, 9), "emt   emt");
}

TEST_F(SectorReports, NeighbourhoodOfASectorWithoutWarps) {
  Universe(10);
  AdjacentSectors(3, 0);
  EXPECT_EQ(RowText(2), "No warp to information for this sector");
  EXPECT_EQ(RowText(1), "");
}

TEST_F(SectorReports, SecondLevelSectorDrawnBeforeIsPre) {
  Universe(20);
  Link(1, 2), Link(1, 3), Link(2, 9), Link(3, 9), Link(9, 10);
  Note(10, "abc");
  AdjacentSectors(1, 0);
  EXPECT_EQ(At(1, 7, 1), "9");  // under 2: 1 (pre), then 9 with its level 3
  EXPECT_EQ(At(1, 8, 3), "emt");
  EXPECT_EQ(At(5, 7, 3), "2  ");
  EXPECT_EQ(At(9, 8, 3), "pre");
  EXPECT_EQ(At(13, 7, 2), "10");
  EXPECT_EQ(At(13, 9, 3), "abc");
  int x = RowText(1).find('3');
  EXPECT_EQ(At(x + 1, 7, 1), "9");  // under 3: 9 was drawn already
  EXPECT_EQ(At(x + 1, 8, 3), "pre");
}

TEST_F(SectorReports, PortPatterns) {
  Universe(30);
  for (int16_t s = 1; s < 30; ++s) Link(s, static_cast<int16_t>(s + 1));
  Seen(3, "SBB"), Seen(5, "BSB"), Seen(7, "BBS"), Seen(9, "000"), Seen(20, "000");
  screen.PushKeys(" b\r");  // upper-cased: buying Organics
  Command = 'p';
  PortSectors(1);
  EXPECT_EQ(NumFound, 2);
  EXPECT_EQ(At(1, 2, 8), "   3 SBB");
  EXPECT_EQ(At(16, 6, 8), "   7 BBS");
  EXPECT_EQ(std::string(PrevPort), " B ");
  EXPECT_EQ(RowText(17), "");
  EXPECT_EQ(RowText(23), "");

  screen.PushKeys("000\r");
  PortSectors(1);
  EXPECT_EQ(MaxFound, 2);
  EXPECT_EQ(NumFound, 2);
  EXPECT_EQ(At(16, 19, 8), "  20 000");

  screen.PushKeys("999\r");
  PortSectors(1);
  EXPECT_NE(screen.model().ScreenText().find("No class 9 port in database"), std::string::npos);

  screen.PushKeys("emt\r");  // "EMT" matches nothing stored
  PortSectors(1);
  EXPECT_EQ(NumFound, 0);
  EXPECT_EQ(RowText(3), "Insufficient information exists for this sector");
}

TEST_F(SectorReports, ContinuationAfterPortSearchUsesItsPattern) {
  Universe(30);
  for (int16_t s = 1; s < 30; ++s) Link(s, static_cast<int16_t>(s + 1)), Seen(s, "SSB");
  screen.PushKeys("ssb\r");
  PortSectors(1);
  EXPECT_EQ(NumFound, 5);
  Command = '&';
  PreRecursive(1);
  EXPECT_EQ(NumFound, 10);
  EXPECT_EQ(GraphArray[0], 7);
}

TEST_F(SectorReports, WarpReport) {
  Universe(10);
  Warps(1, {2, 3});
  Warps(2, {1}), Warps(4, {1}), Warps(5, {6});
  Sectors[3].Switch |= AvoidedSw;
  std::memcpy(Sectors[7].PortType, "une", 4);
  WarpInfoDisplay(1);
  EXPECT_EQ(RowText(1),
            "          Sector  Type  Warps  MSL  Notes  Pcnts  Ftrs     F/O    Org  Equip");
  EXPECT_EQ(RowText(3).substr(0, 22), "Info for:     1    emt");
  EXPECT_EQ(RowText(5).substr(0, 22), "Warps Out:    2    emt");
  EXPECT_EQ(RowText(6).substr(0, 22), "              3    emt");
  EXPECT_EQ(RowText(8).substr(0, 22), "Warps In:     2    emt");
  EXPECT_EQ(RowText(9).substr(0, 22), "              4    emt");
  EXPECT_EQ(RowText(11), "      9 sectors explored.");
  EXPECT_EQ(RowText(12), "      1 sectors marked to avoid.");
  EXPECT_EQ(RowText(13), "      5 edges have been found.");
  EXPECT_NE(RowText(14).find("bytes of memory available."), std::string::npos);
  WarpInfoDisplay(5);  // nothing warps into 5
  EXPECT_EQ(RowText(7), "Warps In:");
  EXPECT_EQ(RowText(8), "      9 sectors explored.");
  Seen(2, "SSB"), Seen(3, "999"), Seen(4, "000");
  Sectors[2].Switch |= MergedSw;
  WarpInfoDisplay(5);
  EXPECT_EQ(RowText(8), "      9 sectors explored.      1 from merged data.      2 have ports.");
}

TEST_F(SectorReports, SettingANotation) {
  Universe(10);
  Note(4, "old");
  screen.PushKeys("x\r");
  Notations(4);
  EXPECT_STREQ(Sectors[4].Notation, "x  ");
  EXPECT_EQ(RowText(23), "");
  screen.PushKeys("abcd\r");  // three characters at most
  Notations(4);
  EXPECT_STREQ(Sectors[4].Notation, "abc");
  screen.PushKeys("zz\x1b");
  Notations(4);
  EXPECT_STREQ(Sectors[4].Notation, "abc");
  EXPECT_EQ(RowText(22), "Sector:   4     Previous notation: abc");
  screen.PushKeys("\r");
  Notations(4);
  EXPECT_STREQ(Sectors[4].Notation, "   ");
}

TEST_F(SectorReports, NotationSearchIsInclusiveByPosition) {
  Universe(20);
  Note(2, " P "), Note(3, "  m"), Note(4, "P  "), Note(5, " Pm"), Note(6, "m  ");
  screen.PushKeys(" Pm\r");
  SearchNotations();
  EXPECT_EQ(RowText(1), "The following sectors contain the notation characters:");
  EXPECT_EQ(RowText(3), "  2  emt   P");
  EXPECT_EQ(RowText(4), "  3  emt    m");
  EXPECT_EQ(RowText(5), "  5  emt   Pm");
  EXPECT_EQ(RowText(6), "");
}

TEST_F(SectorReports, NotationSearchBeyondOneScreen) {
  Universe(100);
  for (int16_t s = 1; s <= 70; ++s) Note(s, "q  ");
  screen.PushKeys("q\r ");
  SearchNotations();
  EXPECT_EQ(RowText(3), " 61  emt  q");  // the second screen: matches 61 to 70
  EXPECT_EQ(RowText(12), " 70  emt  q");
  EXPECT_EQ(RowText(13), "");
  screen.PushKeys("q\r\x1b");
  SearchNotations();
  EXPECT_EQ(At(61, 17, 3), " 60");  // ESC keeps the first screen
  EXPECT_EQ(RowText(25), "Press any key for next screen");
}

TEST_F(SectorReports, InaccessibleEditor) {
  Universe(1000);
  std::memcpy(Sectors[7].PortType, "une", 4);
  std::memcpy(Sectors[8].PortType, "une", 4);
  screen.PushKeys("5000\r12\r");  // out of range: asked again
  Unaccessable();
  EXPECT_TRUE(Sectors[12].Switch & UnAccessSw);
  EXPECT_NE(screen.model().ScreenText().find("Done."), std::string::npos);
  screen.PushKeys("0\r");
  Unaccessable();
  EXPECT_TRUE(Sectors[7].Switch & UnAccessSw);
  EXPECT_TRUE(Sectors[8].Switch & UnAccessSw);
  EXPECT_FALSE(Sectors[9].Switch & UnAccessSw);
  screen.PushKeys("-7\r");
  Unaccessable();
  EXPECT_FALSE(Sectors[7].Switch & UnAccessSw);
  screen.PushKeys("l\r");
  Unaccessable();
  EXPECT_EQ(RowText(2), "       8      12");
  screen.PushKeys("00\r");  // value 0, not exactly "0": nothing changes
  Unaccessable();
  EXPECT_TRUE(Sectors[12].Switch & UnAccessSw);
  EXPECT_FALSE(Sectors[9].Switch & UnAccessSw);
  screen.PushKeys("-0\r");
  Unaccessable();
  EXPECT_FALSE(Sectors[8].Switch & UnAccessSw);
  EXPECT_FALSE(Sectors[12].Switch & UnAccessSw);
  screen.PushKeys("3\x1b");
  Unaccessable();
  EXPECT_FALSE(Sectors[3].Switch & UnAccessSw);
  EXPECT_EQ(RowText(21), "");
}

}  // namespace
}  // namespace qvtest
