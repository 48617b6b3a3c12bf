#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/headless_console.h"
#include "session/primitives.h"
#include "session/screen_output.h"
#include "session/scrollback.h"
#include "support/fixture.h"

namespace qvtest {
namespace {

using namespace qv;

class ScrollViewTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    SetConsole(&screen);
    old_dir_ = std::filesystem::current_path();
    char tmpl[] = "/tmp/qv_scroll_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
    SessionTest::TearDown();
  }
  void Ring(uint16_t length) {
    ScrollLength = length;
    ASSERT_TRUE(AllocateScrollBuffer());
  }
  void Receive(const std::string& text) {
    for (char c : text) ScrollStore(c);
  }
  // Lines "line first" .. "line last", each ended by CR LF.
  void ReceiveLines(int first, int last) {
    for (int i = first; i <= last; ++i) Receive("line " + std::to_string(i) + "\r\n");
  }
  // The same, also shown on the live screen as the receive path shows them.
  void ReceiveAndShowLines(int first, int last) {
    for (int i = first; i <= last; ++i) {
      std::string text = "line " + std::to_string(i) + "\r\n";
      Receive(text);
      screen.Write(text);
    }
  }
  // What the player sees: the view while it is open.
  std::string Row(int r) { return screen.shown().RowTrimmed(r); }
  // The live screen, cell for cell, and its cursor.
  ScreenModel::Snapshot Live() { return screen.model().Save(); }
  void ExpectLive(const ScreenModel::Snapshot& before) {
    EXPECT_FALSE(screen.viewing());
    ScreenModel::Snapshot now = Live();
    EXPECT_TRUE(now.grid == before.grid) << screen.model().ScreenText();
    EXPECT_EQ(now.col, before.col);
    EXPECT_EQ(now.row, before.row);
  }

  HeadlessConsole screen;
  std::filesystem::path old_dir_, dir_;
};

TEST_F(ScrollViewTest, PageUpBeforeAScreenfulDoesNothing) {
  Ring(64000);
  ReceiveLines(1, 10);
  screen.Write("live");
  PageUp();
  EXPECT_EQ("live", Row(1));
  ScrollHome();
  EXPECT_EQ("line 1", Row(1)) << "Home shows the oldest line from its first character";
  EXPECT_EQ("line 10", Row(10));
}

TEST_F(ScrollViewTest, PagingThroughAnUnwrappedRing) {
  Ring(64000);
  ReceiveAndShowLines(1, 100);  // the live screen shows 77..100
  const ScreenModel::Snapshot live = Live();
  PageUp();
  EXPECT_EQ(1, ScrollingOn);
  EXPECT_EQ("line 51", Row(1));
  EXPECT_EQ("line 75", Row(25));
  ArrowUp();
  EXPECT_EQ("line 50", Row(1));
  PageUp();
  PageUp();
  EXPECT_EQ("line 1", Row(1)) << "stops at the oldest text";
  ArrowDown();
  EXPECT_EQ("line 2", Row(1));
  PageDown();
  EXPECT_EQ("line 27", Row(1));
  ScrollEnd();
  EXPECT_EQ(0, ScrollingOn);
  ExpectLive(live);
  EXPECT_EQ("line 77", Row(1));
  EXPECT_EQ("line 100", Row(24));
}

TEST_F(ScrollViewTest, PageDownNearTheEndLeavesForTheLiveScreen) {
  Ring(64000);
  ReceiveAndShowLines(1, 60);
  Receive("Command [TL=00:00:00]:[1] (?=Help)? : ");
  screen.Write("Command [TL=00:00:00]:[1] (?=Help)? : ");
  const ScreenModel::Snapshot live = Live();
  PageUp();  // the live screen shows 37..60 and the prompt
  ASSERT_EQ("line 12", Row(1));
  ArrowDown();
  PageDown();
  ASSERT_EQ("line 38", Row(1));
  EXPECT_EQ(1, ScrollingOn);
  PageDown();  // fewer than 25 lines are left
  EXPECT_EQ(0, ScrollingOn);
  ExpectLive(live);
  ArrowDown();
  EXPECT_EQ("line 37", Row(1)) << "does nothing when not scrolling";
}

// A screen the game laid out with the cursor (colours, rows written out of
// order, a cursor left mid-screen) cannot be rebuilt from the stored lines:
// leaving the view, by End or by a key sent to the game, shows it exactly as
// it stands, with what arrived meanwhile.
TEST_F(ScrollViewTest, LeavingShowsTheLiveScreenCellForCell) {
  Ring(64000);
  ReceiveAndShowLines(1, 40);
  const std::string layout =
      "\x1b[2J\x1b[1;44m Title \x1b[0m\x1b[12;30H\x1b[1;33mmiddle\x1b[3;70Hcorner\x1b[7;5H";
  Receive(layout);
  screen.Write(layout);
  for (bool by_key : {false, true}) {
    SCOPED_TRACE(by_key ? "a key" : "End");
    const ScreenModel::Snapshot live = Live();
    PageUp();
    ASSERT_TRUE(screen.viewing());
    EXPECT_EQ(std::string::npos, Row(12).find("middle")) << "history, not the live screen";
    if (by_key) {
      LeaveScrollView();
    } else {
      ScrollEnd();
    }
    ExpectLive(live);
  }
  PageUp();
  screen.Write("\x1b[20;1Hwhile viewing");
  ScreenModel::Snapshot with_new = Live();
  EXPECT_NE("while viewing", Row(20)) << "the view stays until the player leaves it";
  ScrollEnd();
  ExpectLive(with_new);
  EXPECT_EQ("while viewing", Row(20));
}

// The program's messages are history too, with their colours; what it draws
// at places of its choosing (the bottom line, an input field) is not, nor a
// colour change that no text follows.
TEST_F(ScrollViewTest, TheProgramsOwnTextIsKeptInTheRing) {
  Ring(64000);
  ReceiveAndShowLines(1, 30);
  screen.Write("You have 12,000 credits.\r\n");
  Receive("You have 12,000 credits.\r\n");
  AnsiPrint("1;32m");
  ConPrintf("\n\nBought for: %d   Sold for: %d   Profit: %d   %d%%\n", 100, 150, 50, 50);
  AnsiPrint("0m");
  {
    StatusLineDrawing bottom;
    Con().GotoXY(41, 25);
    ConWrite("Current: 7 SBS");
  }
  PrintCommandField();
  Con().GotoXY(10, 3);
  ConWrite("typed 12");
  AnsiPrint("1;37m");
  AnsiPrint("0m");
  ConWrite("\nPress any key.\n");
  const std::string stored(ScrollBuffer.begin(), ScrollBuffer.begin() + ScrollIndex);
  EXPECT_NE(std::string::npos,
            stored.find("credits.\r\n\x1b[1;32m\r\n\r\nBought for: 100   Sold for: 150   "
                        "Profit: 50   50%\r\n\x1b[0m\r\nPress any key.\r\n"))
      << stored.substr(stored.size() - 120);
  for (const char* drawn : {"Current:", "Command:", "typed"})
    EXPECT_EQ(std::string::npos, stored.find(drawn)) << drawn;
  ArrowUp();
  bool seen = false;
  for (int r = 1; r <= 25; ++r)
    seen = seen || Row(r) == "Bought for: 100   Sold for: 150   Profit: 50   50%";
  EXPECT_TRUE(seen);
}

TEST_F(ScrollViewTest, WrappedRingShowsOnlyTheNewestText) {
  Ring(500);
  ReceiveLines(1, 200);  // about 10 bytes a line: the oldest are overwritten
  ScrollHome();
  int first = std::stoi(Row(2).substr(5));
  EXPECT_GT(first, 140);
  for (int r = 3; r <= 25; ++r) EXPECT_EQ("line " + std::to_string(first + r - 2), Row(r));
}

TEST_F(ScrollViewTest, LongAndClearingLines) {
  Ring(64000);
  Receive(std::string(1020, 'x') + "abcdefgh\r\n");
  Receive("\x1b[2J\x1b[1;33mcleared\r\n");
  Receive("\x1b[1;32mgreen\r\n");
  Receive(std::string(100, 'y') + "\r\n");
  ScrollHome();
  EXPECT_EQ(std::string(80, 'x'), Row(1)) << "drawn within its row";
  EXPECT_EQ("", Row(2)) << "the clearing line is left blank";
  EXPECT_EQ("green", Row(3));
  EXPECT_EQ(std::string(80, 'y'), Row(4));
  EXPECT_EQ("", Row(5)) << "nothing wrapped into the next rows";
}

TEST_F(ScrollViewTest, BackspaceRightAfterTheWrap) {
  Ring(10);
  Receive("0123456789");
  EXPECT_EQ(0, ScrollIndex);
  Receive("\b");
  EXPECT_EQ(9, ScrollIndex);
  Receive("Z");
  EXPECT_EQ('Z', ScrollBuffer[9]);
  EXPECT_EQ(0, ScrollIndex);
}

TEST_F(ScrollViewTest, SaveThenRestoreGivesTheSameRing) {
  Ring(1000);
  ReceiveLines(1, 300);
  const std::vector<uint8_t> ring = ScrollBuffer;
  const uint16_t index = ScrollIndex;
  SaveScroll();
  std::ifstream in(kScrollFileName, std::ios::binary);
  std::string file((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(1003u, file.size());
  EXPECT_EQ(index & 0xFF, static_cast<uint8_t>(file[0]));
  Receive("more text that changes the ring\r\n");
  RestoreScroll();
  EXPECT_EQ(ring, ScrollBuffer);
  EXPECT_EQ(index, ScrollIndex);
}

TEST_F(ScrollViewTest, RestoreReadsShortDamagedAndOtherSizedFiles) {
  struct Case {
    const char* what;
    std::string file;
    uint16_t index;
    std::string start;
    bool changed;
  } cases[] = {
      {"short", std::string("\x03\x00", 2) + "abc", 3, "abc\xFF", true},
      {"index beyond the ring", std::string("\xFF\xFF", 2) + "xyz", 0, "xyz", true},
      {"from a larger ring", std::string("\x05\x00", 2) + std::string(5000, 'q'), 5,
       std::string(100, 'q'), true},
      {"one byte", "\x01", 7, "keep", false},
      {"empty", "", 7, "keep", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ring(100);
    Receive("keep");
    ScrollIndex = 7;
    std::ofstream(kScrollFileName, std::ios::binary) << c.file;
    RestoreScroll();
    EXPECT_EQ(c.index, ScrollIndex);
    EXPECT_EQ(c.start, std::string(ScrollBuffer.begin(), ScrollBuffer.begin() + c.start.size()));
    if (!c.changed) {
      EXPECT_NE(std::string::npos, screen.model().ScreenText().find("Unable to open scroll file"));
    }
  }
  std::filesystem::remove(kScrollFileName);
  RestoreScroll();
  EXPECT_NE(std::string::npos, screen.model().ScreenText().find("Unable to open scroll file"));
}

TEST_F(ScrollViewTest, ScrollFileThatCannotBeWrittenIsSaid) {
  Ring(100);
  std::filesystem::create_directory(kScrollFileName);
  SaveScroll();
  EXPECT_NE(std::string::npos, screen.model().ScreenText().find("Unable to save scroll.txt"));
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

using namespace qv;

class ScrollSearchTest : public ScrollViewTest {
 protected:
  // Lines 1..100; 20, 40, 60 and 90 also say where a warp goes, in colour.
  void SetUp() override {
    ScrollViewTest::SetUp();
    Ring(64000);
    for (int i = 1; i <= 100; ++i) {
      std::string text = "line " + std::to_string(i);
      if (i % 20 == 0 || i == 90) text += " \x1b[1;33mwarp\x1b[0m 42";
      text += "\r\n";
      Receive(text);
      screen.Write(text);
    }
  }
  void Keys(const std::string& keys) {
    for (char k : keys) {
      EXPECT_TRUE(ScrollViewKey(static_cast<unsigned char>(k))) << "key " << k;
    }
  }
  // The characters of row r shown in reverse video (the text is on black).
  std::string Marked(int r) {
    std::string out;
    const auto& row = screen.shown().frame().grid()[r - 1];
    for (int c = 0; c < ScreenFrame::kCols; ++c)
      if (row[c].attr.bg != 0) out.push_back(static_cast<char>(row[c].ch));
    return out;
  }
};

TEST_F(ScrollSearchTest, OlderAndNewerMatchesAreMarkedAndBroughtIntoView) {
  PageUp();
  ASSERT_EQ("line 51", Row(1));
  Keys("?WARP 42");
  EXPECT_EQ("?WARP 42_", Row(1)) << "the search is typed on the top row";
  Keys("\r");
  EXPECT_EQ("line 51", Row(1)) << "line 60 is in view: the view stays";
  EXPECT_EQ("warp 42", Marked(10)) << "the match, across the colour change";
  EXPECT_EQ("line 75", Row(25));

  Keys("n");
  EXPECT_EQ("line 40 warp 42", Row(2)) << "an older match comes to the second row";
  EXPECT_EQ("warp 42", Marked(2));
  EXPECT_EQ("", Marked(22)) << "only the match is marked";
  Keys("n");
  EXPECT_EQ("line 20 warp 42", Row(2));
  Keys("n");
  EXPECT_EQ("Not found: WARP 42", Row(1));
  EXPECT_EQ("line 20 warp 42", Row(2)) << "nothing found leaves the view";

  Keys("N");
  EXPECT_EQ("line 19", Row(1)) << "line 40 is in view";
  EXPECT_EQ("warp 42", Marked(22));
  Keys("/90 w\r");
  EXPECT_EQ("line 76", Row(1)) << "a match near the live end shows the last full page";
  EXPECT_EQ("90 w", Marked(15));
}

TEST_F(ScrollSearchTest, PromptKeys) {
  PageUp();
  Keys("?warpx\b\b\b\b\b");
  EXPECT_EQ("?_", Row(1));
  Keys("\b");
  EXPECT_EQ("line 51", Row(1)) << "Backspace on nothing gives the search up";
  Keys("/zz");
  Keys("\x1b");
  EXPECT_EQ(1, ScrollingOn) << "ESC gives the search up and keeps the view";
  EXPECT_EQ("line 51", Row(1));
  Keys("n");
  EXPECT_EQ("No search yet: / searches newer text, ? older text", Row(1));
  Keys("?line 5\r");
  EXPECT_EQ("line 5", Marked(9)) << "line 59 is the nearest older";
  Keys("?\r");
  EXPECT_EQ("line 5", Marked(8)) << "Enter alone searches again";
  EXPECT_FALSE(ScrollViewKey('x')) << "other keys are the game's";
}

TEST_F(ScrollSearchTest, SearchKeysBelongToTheGameOutsideTheView) {
  EXPECT_FALSE(ScrollViewKey('/'));
  EXPECT_FALSE(ScrollViewKey('n'));
  PageUp();
  Keys("?warp\r");
  ScrollEnd();
  EXPECT_FALSE(ScrollViewKey('n')) << "the view closed";
  EXPECT_EQ("", Marked(1));
}

}  // namespace
}  // namespace qvtest
