// Sector colours, the sector summary on the bottom line, the trade percentage.
#include "navigation/sector_summary.h"

#include <cstring>
#include <string>

#include "database/sectors.h"
#include "navigation/search_state.h"
#include "navigation/sector_summary.h"
#include "platform/headless_console.h"
#include "session/game_state.h"
#include "session/screen_output.h"
#include "support/fixture.h"

namespace qvtest {
namespace {

using namespace qv;

class ScreenOutputTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    MakeDatabase(1000);
    SetConsole(&screen);
  }
  std::string Summary() { return screen.model().RowTrimmed(25).substr(40); }
  HeadlessConsole screen;
};

TEST_F(ScreenOutputTest, ColourClassOfASector) {
  struct Case {
    const char* type;
    uint8_t switches;
    int16_t expected;
  } cases[] = {
      {"000", 0, 0},          {"SBS", 0, 5},
      {"BBB", 0, 8},          {"999", 0, 9},
      {"emt", 0, 10},         {"une", 0, 11},
      {"???", 0, 12},         {"SBS", MergedSw, 12},
      {"SBS", BustedSw, 13},  {"SBS", BustedSw | AvoidedSw, 14},
      {"une", AvoidedSw, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::memcpy(Sectors[7].PortType, c.type, 4);
    Sectors[7].Switch = c.switches;
    EXPECT_EQ(SelectColor(7), c.expected);
  }
  EXPECT_EQ(SelectColor(1001), 12);  // no such record
}

TEST_F(ScreenOutputTest, SummaryFields) {
  struct Case {
    const char* name;
    int16_t sector;
    const char* notation;
    const char* percent;
    uint8_t switches;
    uint16_t fighters;
    const char* product;
    const char* expected;
  } cases[] = {
      {"current", 20, "   ", "   ", 0, 0, "empty", "Current: 20 SBS     empty"},
      {"other", 21, "   ", "   ", 0, 0, "empty", "Sector: 21 SBS     empty"},
      {"everything", 20, "abc", "987", LaneSw, 3, "empty", "Current: 20 SBS MSL abc 987 Ftr empty"},
      {"cut at the screen's edge", 20, "abc", "987", LaneSw, 3, "Equipment",
       "Current: 20 SBS MSL abc 987 Ftr Equipme"},
  };
  CurrSector = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SECTORS& s = Sectors[c.sector];
    std::memcpy(s.PortType, "SBS", 4);
    std::memcpy(s.Notation, c.notation, 4);
    std::memcpy(s.Percentage, c.percent, 4);
    s.Switch = c.switches;
    s.Fighters = c.fighters;
    std::strcpy(CurrProduct, c.product);
    PrintSector(c.sector);
    EXPECT_EQ(Summary(), c.expected);
  }
}

TEST_F(ScreenOutputTest, SummaryNeverScrollsTheScreen) {
  screen.GotoXY(1, 1);
  ConWrite("top line");
  MakeDatabase(5000);
  CurrSector = 4321;
  SECTORS& s = Sectors[4321];
  std::memcpy(s.Notation, "xyz", 4);
  std::memcpy(s.Percentage, "123", 4);
  s.Switch = LaneSw;
  s.Fighters = 1;
  std::strcpy(CurrProduct, "Colonists");
  PrintSector(4321);
  EXPECT_EQ(screen.model().RowTrimmed(1), "top line");
  EXPECT_EQ(screen.model().CharAt(80, 25), ' ');
  EXPECT_EQ(screen.WhereY(), 25);
}

TEST_F(ScreenOutputTest, SummaryReplacesTheOldOneAndKeepsTheCommandField) {
  PrintCommandField();
  std::memcpy(Sectors[1].Notation, "abc", 4);
  std::strcpy(CurrProduct, "Organics");
  PrintSector(1);
  std::strcpy(CurrProduct, "empty");
  std::memcpy(Sectors[2].PortType, "000", 4);
  PrintSector(2);
  EXPECT_EQ(screen.model().RowTrimmed(25),
            "Command:                                Sector: 2 000     empty");
}

// The bottom line never mixes with a line the game is still writing: a
// prompt waiting on row 25 moves up a row and keeps the cursor; a prompt cut
// short by the program's message is shown whole when its end arrives, on
// the bottom line's row, which gives way to it.
TEST_F(ScreenOutputTest, BottomLineKeepsOutOfTheGamesLine) {
  std::string lines;
  for (int i = 1; i <= 30; ++i) lines += "line " + std::to_string(i) + "\r\n";
  const std::string prompt = "Command [TL=00:00:00]:[622] (?=Help)";
  std::memcpy(Sectors[622].PortType, "BSS", 4);
  std::strcpy(CurrProduct, "Equipment");
  CurrSector = 622;
  const std::string bottom =
      "Command:                                Current: 622 BSS     Equipment";
  struct Case {
    const char* name;
    std::string program;            // between the game's prompt and the bottom line
    std::vector<std::string> rows;  // rows 22 to 25 afterwards
  } cases[] = {
      {"a prompt waiting for its answer", "", {"line 29", "line 30", prompt + "? :", bottom}},
      {"a prompt cut short by the program's message",
       "\n\nPress ESC now to stop trading cycle.\n\n",
       {"", "Press ESC now to stop trading cycle.", "", prompt + "? :"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen.model().Reset();
    screen.Write(lines + prompt);
    ConWrite(c.program);
    PrintSector(622);
    PrintCommandField();
    screen.Write("? : ");
    std::vector<std::string> rows;
    for (int r = 22; r <= 25; ++r) rows.push_back(screen.model().RowTrimmed(r));
    if (c.program.empty()) {
      // The answer's echo and the game's next line.
      EXPECT_EQ(screen.WhereY(), 24);
      screen.Write("D\r\n<Re-Display>");
      EXPECT_EQ(screen.model().RowTrimmed(24), prompt + "? : D");
      EXPECT_EQ(screen.model().RowTrimmed(25), "<Re-Display>");
    }
    EXPECT_EQ(rows, c.rows);
  }
}

TEST_F(ScreenOutputTest, SummaryColours) {
  CurrSector = 5;
  std::memcpy(Sectors[5].PortType, "000", 4);
  PrintSector(5);
  screen.ClrScr();
  PrintSector(5);
  Attr number = screen.model().AttrAt(50, 25);  // the sector number
  Attr label = screen.model().AttrAt(41, 25);
  EXPECT_NE(number, label);
}

TEST_F(ScreenOutputTest, TradePercentageStaysBetweenOneAndAThousand) {
  struct Case {
    int16_t start, delta, expected;
    const char* shown;
  } cases[] = {
      {15, +1, 16, "1.6"},       {15, -1, 14, "1.4"},      {1, -1, 1, "0.1"},
      {1000, +1, 1000, "100.0"}, {999, +1, 1000, "100.0"},
  };
  for (const Case& c : cases) {
    Factor = c.start;
    screen.ClrScr();
    screen.GotoXY(1, 1);
    AdjustFactor(c.delta);
    EXPECT_EQ(Factor, c.expected);
    EXPECT_EQ(screen.model().RowTrimmed(2),
              std::string("Trade percentage now set to ") + c.shown + " percent.");
  }
}

TEST_F(ScreenOutputTest, EmptySearchIsReported) {
  NumFound = 3;
  NoInfoMsg();
  EXPECT_EQ(screen.model().ScreenText(), "");
  NumFound = 0;
  NoInfoMsg();
  EXPECT_EQ(screen.model().RowTrimmed(3), "Insufficient information exists for this sector");
}

}  // namespace
}  // namespace qvtest
