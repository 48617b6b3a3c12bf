// The slash-command line: reading the arguments, their defaults, the bottom line.
#include "app/command_line.h"

#include <cstring>
#include <set>
#include <string>

#include "app/command_table.h"
#include "app/main_loop.h"
#include "database/datafile.h"
#include "database/sectors.h"
#include "navigation/search_state.h"
#include "platform/headless_console.h"
#include "session/game_state.h"
#include "session/primitives.h"
#include "support/fixture.h"

namespace qvtest {
namespace {

using namespace qv;

class CommandLineTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    MakeDatabase(1000);
    line->KeepOpen(true);
  }
  // Types keys after a slash typed at the prompt.
  void Type(const std::string& keys) {
    console.PushKeys("/" + keys);
    RunUntilIdle();
  }
};

TEST_F(CommandLineTest, SectorArgumentsFollowTheDefaultingRules) {
  struct Case {
    const char* keys;
    char command;
    int16_t input, dest;
  } cases[] = {
      {"d", 'd', 100, 100},         // no number: here
      {"23d", 'd', 100, 23},        // from here to 23
      {"330,23d", 'd', 330, 23},    // from 330 to 23
      {",23d", 'd', 100, 100},      // empty first number
      {"23f", 'f', 100, 23},        //
      {"23p", 'p', 23, 23},         //
      {"0p", 'p', 100, 100},        // 0 typed is no number
      {"p", 'p', 100, 100},         //
      {"99999p", 'p', 1000, 1000},  // lowered to NumSectors
      {"1234567890123456789012345678901234567890p", 'p', 1000, 1000},
      {"5,99999d", 'd', 5, 1000},  //
      {"2:3p", 'p', 23, 23},       // a colon among the digits is ignored
      {"E", 'E', 0, 0},            // these pass 0, not the current sector
      {"V", 'V', 0, 0},            //
      {"I", 'I', 0, 0},            //
      {"7E", 'E', 7, 7},           //
      {"Un", 'U', 55, 0},          // the mapper starts at MapRoot (n: not now)
      {"12\b3w", 'w', 13, 13},     // backspace removes a digit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    CurrSector = 100;
    MapRoot = 55;
    Type(c.keys);
    EXPECT_EQ(Command, c.command);
    EXPECT_EQ(InputSector, c.input);
    EXPECT_EQ(DestSector, c.dest);
    // Only /E talks to the game: it asks for a probe.
    EXPECT_EQ(line->sent(), c.command == 'E' ? "E" : "");
    line->ClearSent();
    AutoLaunchOn = 0;
  }
}

TEST_F(CommandLineTest, NoCurrentSectorFallsBackToTheFinishSector) {
  CurrSector = 0;
  FinishSector = 321;
  Type("p");
  EXPECT_EQ(CurrSector, 321);
  EXPECT_EQ(InputSector, 321);
}

TEST_F(CommandLineTest, AdjacentListingContinuesFromTheLastSector) {
  CurrSector = 100;
  Type("40a");
  EXPECT_EQ(InputSector, 40);
  ContWarp = 1;  // the listing can be continued
  Type("a");
  EXPECT_EQ(InputSector, 40);
  EXPECT_EQ(ContWarp, 1);
  Type("41a");
  EXPECT_EQ(ContWarp, 0);  // a new sector starts over
  ContWarp = 0;
  Type("a");
  EXPECT_EQ(InputSector, 100);
}

TEST_F(CommandLineTest, CommandsThatReachTheBbsOrTheScreen) {
  CurrSector = 100;
  Type("/");
  EXPECT_EQ(line->sent(), "\r");
  console.ClearOutput();
  Type("m");
  EXPECT_NE(console.output().find("\n/? is now used to display the menu.\nThe commands are "
                                  "documentated the command.txt file.\n\n"),
            std::string::npos);
}

TEST_F(CommandLineTest, PlusAndMinusAdjustTheTradePercentage) {
  Type("+");
  EXPECT_EQ(Factor, 16);
  Type("-");
  Type("-");
  EXPECT_EQ(Factor, 14);
  EXPECT_NE(console.output().find("Trade percentage now set to 1.4 percent."), std::string::npos);
}

class CommandLineScreenTest : public CommandLineTest {
 protected:
  void SetUp() override {
    CommandLineTest::SetUp();
    SetConsole(&screen);
  }
  void Type(const std::string& keys) {
    screen.PushKeys("/" + keys);
    RunUntilIdle();
  }
  std::string Row(int r) { return screen.model().RowTrimmed(r); }
  HeadlessConsole screen;
};

TEST_F(CommandLineScreenTest, CommandEndsWithTheSummaryAndTheCommandField) {
  CurrSector = 100;
  std::memcpy(Sectors[100].PortType, "SBS", 4);
  std::strcpy(CurrProduct, "empty");
  screen.GotoXY(1, 10);
  Type("23j");  // a letter without a command: the closing display says so
  EXPECT_EQ(Row(10), "/23j");
  EXPECT_EQ(Row(25), "/j: no such command                     Current: 100 SBS     empty");
  EXPECT_EQ(screen.WhereX(), 21);
  EXPECT_EQ(screen.WhereY(), 25);
}

TEST_F(CommandLineScreenTest, FirstSectorSummaryWhenThereIsNoCurrentSector) {
  Type("p");
  EXPECT_EQ(Row(25).substr(40), "Sector: 1 une     unknown");
}

TEST_F(CommandLineScreenTest, SomeCommandsLeaveTheBottomLineAlone) {
  screen.ClrScr();
  screen.GotoXY(1, 5);
  Type("/");
  EXPECT_EQ(Row(25), "");
}

// Every command of the table whose operation is not built yet.
TEST_F(CommandLineScreenTest, ACommandNotBuiltSaysSoOnTheBottomLine) {
  for (const CommandRow& row : CommandTable()) {
    if (row.letter == kEmptyMenuSlot || row.operation != nullptr) continue;
    const std::string keys(1, static_cast<char>(row.letter));
    SCOPED_TRACE(keys);
    screen.ClrScr();
    screen.GotoXY(1, 5);
    Type(keys);
    EXPECT_EQ(Row(25).substr(0, 40),
              std::string("/") + keys + ": not built yet" + std::string(40 - 17, ' '));
    EXPECT_EQ(line->sent(), "");
  }
  screen.ClrScr();
  Type("j");
  EXPECT_EQ(Row(25).substr(0, 19), "/j: no such command");
}

// The dispatcher and the menu read one table: every letter once, the menu's
// rows with text, and a not-built command has no operation.
TEST(CommandTableTest, EveryLetterOnceAndTheMenuRowsHaveText) {
  std::set<unsigned char> letters;
  int menu_rows = 0;
  for (const CommandRow& row : CommandTable()) {
    if (row.letter != kEmptyMenuSlot) {
      EXPECT_TRUE(letters.insert(row.letter).second) << row.letter;
      EXPECT_EQ(FindCommand(static_cast<char>(row.letter)), &row);
    }
    if (row.menu_text != nullptr) ++menu_rows;
  }
  EXPECT_EQ(menu_rows, 46);
  EXPECT_EQ(FindCommand('j'), nullptr);
  EXPECT_EQ(FindCommand(static_cast<char>(kEmptyMenuSlot)), nullptr);
  ASSERT_NE(FindCommand('d'), nullptr);
  EXPECT_NE(FindCommand('d')->operation, nullptr);
  EXPECT_TRUE(FindCommand('e')->keeps_bottom_line);
}

TEST_F(CommandLineScreenTest, BackspaceOnAnEmptyLineErasesTheSlash) {
  screen.GotoXY(1, 7);
  screen.Write("prompt: ");
  Type("\b");
  EXPECT_EQ(Command, 1);
  EXPECT_EQ(Row(7), "prompt:");
  EXPECT_EQ(screen.WhereX(), 9);
  EXPECT_EQ(Row(25), "");
}

}  // namespace
}  // namespace qvtest
