// The command menu on the headless console's screen, drawn from the command
// table, and the release notices at start-up.
#include "app/menu.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/command_table.h"
#include "app/main_loop.h"
#include "database/config.h"
#include "platform/headless_console.h"
#include "support/fixture.h"

namespace qvtest {
namespace {

using namespace qv;

void Built() {}

// The command table's menu rows, every one built except the letters given.
std::vector<CommandRow> MenuRows(const std::string& unbuilt = "") {
  std::vector<CommandRow> rows;
  for (const CommandRow& row : CommandTable()) {
    if (row.menu_text == nullptr) continue;
    CommandRow copy = row;
    copy.operation = unbuilt.find(static_cast<char>(row.letter)) == std::string::npos &&
                             row.letter != kEmptyMenuSlot
                         ? Built
                         : nullptr;
    rows.push_back(copy);
  }
  return rows;
}

class MenuTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    SetConsole(&screen);
  }
  std::string Row(int r) { return screen.model().RowText(r); }
  // The letter of the entry at column col of row r, or ' ' when none is there.
  char EntryAt(int r, int col) {
    const std::string text = Row(r).substr(col - 1, 4);
    return text[0] == '/' && text.substr(2) == "  " ? text[1] : ' ';
  }
  // Each row's entries from row `from` on, as "left right" letter pairs.
  std::vector<std::string> Layout(int from, int to) {
    std::vector<std::string> pairs;
    for (int r = from; r <= to; ++r) pairs.push_back({EntryAt(r, 1), EntryAt(r, 41)});
    return pairs;
  }
  HeadlessConsole screen;
};

// Which entries stand on which rows: lower-case letters, the empty slot and
// "?" on the left, the others on the right of the line before.
TEST_F(MenuTest, EntriesStandTwoToALineWithOrWithoutTheAdvancedOnes) {
  struct Case {
    int16_t advanced;
    const char* unbuilt;
    int first_row;
    std::vector<std::string> layout;
  } cases[] = {
      {0,
       "",
       4,
       {"a&", "b ", "c ", "d ", "e ", "i ", "kK", "nN", "p ", "q ", "r ", "tT", "u ", "w ", "x ",
        "? ", "  "}},
      {1, "", 2, {"a&", "bB", "cC", "dD", "eE", "fF", "gG", "hH", "iI", "kK", "lL", " M",
                  "nN", "oO", "pP", "qQ", "rR", "sS", "tT", "uU", "wV", "xX", "?Z"}},
      // A command not built is not listed; the right half it leaves is
      // still not taken by an entry of the line below.
      {1, "ekq", 2, {"a&", "bB", "cC", "dD", " E", "fF", "gG", "hH", "iI", " K", "lL", " M",
                     "nN", "oO", "pP", " Q", "rR", "sS", "tT", "uU", "wV", "xX", "?Z"}},
      {0,
       "kt",
       4,
       {"a&", "b ", "c ", "d ", "e ", "i ", " K", "nN", "p ", "q ", "r ", " T", "u ", "w ", "x ",
        "? ", "  "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("AdvancedOn ") + std::to_string(c.advanced) +
                 ", not built: " + c.unbuilt);
    AdvancedOn = c.advanced;
    const std::vector<CommandRow> rows = MenuRows(c.unbuilt);
    DisplayMenu(rows);
    EXPECT_EQ(Row(1).substr(27, 17), "Quorvane 7.5 Menu");
    EXPECT_EQ(Row(2).substr(27, 27) == "(without advanced commands)", c.advanced == 0);
    const int last = c.first_row + static_cast<int>(c.layout.size()) - 1;
    EXPECT_EQ(Layout(c.first_row, std::min(last, kScreenRows)), c.layout);
  }
}

TEST_F(MenuTest, AnEntryIsItsLetterAndItsTextInTheirColours) {
  AdvancedOn = 0;
  DisplayMenu(MenuRows());
  EXPECT_EQ(Row(4), std::string("/a  Display Adjacent sectors") + std::string(12, ' ') +
                        "/&  Display next five sectors for *" + std::string(5, ' '));
  EXPECT_EQ(screen.model().RowTrimmed(19), "/?  Display this menu of commands");
  // The colours rotate over the entries drawn (the first gets 1;32m); the
  // letters are bright white.
  const uint8_t kRotation[7] = {1, 2, 3, 5, 4, 6, 7};
  int item = 0;
  for (int r = 4; r <= 19; ++r) {
    for (int col : {1, 41}) {
      if (EntryAt(r, col) == ' ') continue;
      ++item;
      SCOPED_TRACE("entry " + std::to_string(item) + " at row " + std::to_string(r));
      const Attr letter = screen.model().AttrAt(col + 1, r);
      const Attr text = screen.model().AttrAt(col + 4, r);
      EXPECT_EQ(letter, (Attr{7, 0, true, false}));
      EXPECT_EQ(text, (Attr{kRotation[item % 7], 0, true, false}));
    }
  }
  EXPECT_EQ(item, 20);
}

// The menu lists exactly the built commands: every letter on it is dispatched
// to an operation, and no built command with menu text is left out.
TEST_F(MenuTest, EveryLetterTheMenuListsIsDispatchedToABuiltOperation) {
  for (int16_t advanced : {0, 1}) {
    SCOPED_TRACE(advanced);
    AdvancedOn = advanced;
    DisplayMenu();
    std::set<char> listed;
    for (int r = 2; r <= kScreenRows; ++r)
      for (int col : {1, 41})
        if (char c = EntryAt(r, col); c != ' ') listed.insert(c);
    for (char c : listed) {
      const CommandRow* row = FindCommand(c);
      ASSERT_NE(row, nullptr) << c;
      EXPECT_NE(row->operation, nullptr) << "/" << c << " is listed but not built";
      EXPECT_TRUE(advanced || !row->advanced) << c;
    }
    for (const CommandRow& row : CommandTable()) {
      if (row.menu_text == nullptr || row.operation == nullptr || (row.advanced && !advanced))
        continue;
      EXPECT_EQ(listed.count(static_cast<char>(row.letter)), 1u) << row.letter << " not listed";
    }
    EXPECT_TRUE(listed.count('?') && listed.count('b') && listed.count('c'));
    EXPECT_EQ(listed.count('D'), advanced ? 1u : 0u);
  }
}

TEST_F(MenuTest, SlashQuestionMarkDrawsTheMenuAndThenTheBottomLine) {
  MakeDatabase();
  screen.PushKeys("/?");
  RunUntilIdle();
  EXPECT_EQ(Row(1).substr(27, 17), "Quorvane 7.5 Menu");
  EXPECT_EQ(Row(4).substr(0, 4), "/a  ");
  EXPECT_EQ(Row(25).substr(0, 8), "Command:");
}

// AlertCount at start-up: which notices show, the counts they print, and the
// count they leave.
TEST_F(MenuTest, NoticesShowWhileTheCountIsLowAndSayHowOftenThey) {
  SetConsole(&console);
  struct Case {
    int16_t count;
    const char* first;   // AlertText's count line, or nullptr: not shown
    const char* second;  // AlertText2's
    int16_t after;
  } cases[] = {
      {0, "displayed 2 more times", "displayed 5 more times", 1},
      {2, "displayed 0 more times", "displayed 3 more times", 3},
      {3, nullptr, "displayed 2 more times", 4},
      {5, nullptr, "displayed 0 more times", 6},
      {6, nullptr, nullptr, 6},
  };
  InstructionsOn = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    console.ClearOutput();
    AlertCount = c.count;
    console.PushKeys("xy");
    StartUpScreens();
    const std::string& out = console.output();
    const size_t first = out.find("changed at release 5.6");
    const size_t second = out.find("changed at release 6.0");
    EXPECT_EQ(first != std::string::npos, c.first != nullptr);
    EXPECT_EQ(second != std::string::npos, c.second != nullptr);
    if (c.first) {
      EXPECT_NE(out.find(c.first), std::string::npos);
    }
    if (c.second) {
      EXPECT_NE(out.find(c.second, second), std::string::npos);
    }
    if (c.first && c.second) {
      EXPECT_LT(first, second);
    }
    EXPECT_EQ(console.keys_left(), static_cast<size_t>(2 - !!c.first - !!c.second));
    EXPECT_EQ(AlertCount, c.after);
    while (console.keys_left()) console.ReadKey();
  }
}

TEST_F(MenuTest, StartUpShowsTheMenuWithInstructionsOnAndWaitsForAKey) {
  AlertCount = 6;
  for (int16_t instructions : {0, 1}) {
    SCOPED_TRACE(instructions);
    screen.ClrScr();
    InstructionsOn = instructions;
    AdvancedOn = 0;
    screen.PushKeys("k");
    StartUpScreens();
    EXPECT_EQ(screen.keys_left(), instructions ? 0u : 1u);
    EXPECT_EQ(screen.model().RowTrimmed(1).empty(), !instructions);
    // Without the advanced commands, a blank line after "?", then the words.
    int last = 0;
    for (int r = 1; r <= kScreenRows; ++r)
      if (Row(r).substr(0, 4) == "/?  ") last = r;
    EXPECT_EQ(last > 0, instructions == 1);
    if (last > 0) {
      EXPECT_EQ(screen.model().RowTrimmed(last + 2),
                "Press any key to proceed.  /? will redisplay this menu.");
    }
    while (screen.keys_left()) screen.ReadKey();
  }
}

}  // namespace
}  // namespace qvtest
