#include "platform/screen_model.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/game_text.h"

namespace qv {
namespace {

// Example i of a game-text file, exactly as found.
std::string GameText(const std::string& name, size_t i = 0) {
  return qvtest::GameTextExampleAt(name, i).body;
}

Attr Colour(int fg, int bg = 0, bool bright = false, bool blink = false) {
  return Attr{static_cast<uint8_t>(fg), static_cast<uint8_t>(bg), bright, blink};
}

TEST(ScreenModel, GameTextFilesArePresent) {
  for (const char* f : {"deployed_fighters_ansi.ans", "quick_stats_ansi.ans",
                        "login_version_ansi.ans", "prompts_ansi.ans"})
    EXPECT_NO_THROW(qvtest::GameTextExamples(f)) << f;
}

// ESC[2J clears and homes; CR ESC[0m LF line ends; the blue title bar.
TEST(ScreenModel, DeployedFighterScan) {
  ScreenModel m;
  m.Write("old text\r\n\x1b[5;5Hmore");
  m.Write(GameText("deployed_fighters_ansi.ans"));
  EXPECT_EQ(m.RowTrimmed(1), "");
  EXPECT_EQ(m.RowTrimmed(2), "                 Deployed  Fighter  Scan");
  EXPECT_EQ(m.AttrAt(1, 2), Colour(7, 4, true));
  EXPECT_EQ(m.AttrAt(59, 2), Colour(7, 4, true));
  EXPECT_EQ(m.AttrAt(60, 2), Colour(7, 0)) << "blanks beyond the title";
  EXPECT_EQ(m.RowTrimmed(4), " Sector    Fighters    Personal/Corp    Mode        Tolls");
  EXPECT_EQ(m.AttrAt(2, 4), Colour(6, 0, true));
  EXPECT_EQ(m.RowTrimmed(5), std::string(59, '='));
  EXPECT_EQ(m.AttrAt(1, 5), Colour(5));
  EXPECT_EQ(m.RowTrimmed(6), "    77           1         Corp      Defensive            N/A");
  EXPECT_EQ(m.AttrAt(5, 6), Colour(6, 0, true));   // "77"
  EXPECT_EQ(m.AttrAt(18, 6), Colour(3, 0, true));  // "1"
  EXPECT_EQ(m.AttrAt(28, 6), Colour(5));           // "Corp" after 0;35
  EXPECT_EQ(m.AttrAt(38, 6), Colour(3));           // "Defensive"
  EXPECT_EQ(m.AttrAt(60, 6), Colour(3, 0, true));  // "N/A" after ESC[1m
  EXPECT_TRUE(m.RowTrimmed(11).starts_with("Command [TL=00:00:00]:[1] (?=Help)? :"));
  EXPECT_EQ(m.CursorRow(), 12);
  EXPECT_EQ(m.CursorCol(), 1);
}

// Lines longer than 80 columns wrap at column 80; CR LF after a wrapped line.
TEST(ScreenModel, QuickStatsWrapAtColumn80) {
  ScreenModel m;
  m.Write(GameText("quick_stats_ansi.ans"));
  std::string row1 = m.RowText(1);
  EXPECT_TRUE(row1.starts_with(" Sect 5666\xb3Turns 1,773\xb3"));
  EXPECT_EQ(m.CharAt(11, 1), 0xB3);
  EXPECT_EQ(m.AttrAt(1, 1), Colour(0, 7));
  EXPECT_EQ(m.AttrAt(80, 1), Colour(0, 7));
  EXPECT_EQ(m.RowTrimmed(2), " 3") << "columns 81 to 83";
  EXPECT_TRUE(m.RowTrimmed(3).starts_with(" Col 4\xb3Phot 99"));
  EXPECT_EQ(m.AttrAt(1, 3), Colour(7, 0)) << "after ESC[0m";
  EXPECT_EQ(m.RowText(4).substr(0, 7), " 91    ");
  EXPECT_TRUE(m.RowTrimmed(5).starts_with(" EPrb 90"));
  EXPECT_EQ(m.RowTrimmed(6), "p 2 MerCru");
}

// A long session: every row scrolls up through row 25 in order.
TEST(ScreenModel, LoginScrollsAtRow25) {
  ScreenModel m;
  std::string login = GameText("login_version_ansi.ans");
  m.Write(login);
  // After the last ESC[2J the text runs past row 25, so the screen scrolled.
  EXPECT_EQ(m.RowTrimmed(25), "");
  EXPECT_EQ(m.CursorRow(), 25);
  EXPECT_EQ(m.RowTrimmed(24), "");
  EXPECT_EQ(m.RowTrimmed(23), "Password? ******");
  EXPECT_EQ(m.RowTrimmed(22), "Repeat password to verify.");
  EXPECT_EQ(m.AttrAt(1, 22), Colour(3, 0, true));
  std::string text = m.ScreenText();
  EXPECT_EQ(text.find("Initializing"), std::string::npos) << "scrolled off the top";
  EXPECT_NE(text.find("This copy of TW2002 is Registered to the reverend"), std::string::npos);
  // "Registered" is red on white between plain green.
  size_t row = 0;
  for (int r = 1; r <= 25; ++r)
    if (m.RowTrimmed(r).starts_with("This copy")) row = r;
  ASSERT_NE(row, 0u);
  EXPECT_EQ(m.AttrAt(24, row), Colour(1, 7));
  EXPECT_EQ(m.AttrAt(35, row), Colour(2, 0));
}

TEST(ScreenModel, PromptsWithBackspaceOverwrite) {
  ScreenModel m;
  m.Write(GameText("prompts_ansi.ans"));
  std::string text = m.ScreenText();
  EXPECT_NE(text.find("Command [TL=00:00:00]:[1] (?=Help)? : 123\n"), std::string::npos)
      << "BS blank BS erases the last digit: " << text;
  EXPECT_NE(text.find("Corporate command [TL=00:00:00]:[5666] (?=Help)? M\n"), std::string::npos);
}

struct CsiCase {
  const char* name;
  std::string in;
  int col, row;      // cursor afterwards, 1-based
  std::string row1;  // row 1 trimmed afterwards
};

// Starts from "ABCDEFGHIJ" on row 1 with the cursor at column 5 of row 3.
TEST(ScreenModel, CursorAndEraseSequences) {
  const std::vector<CsiCase> cases = {
      {"CUP home", "\x1b[H", 1, 1, "ABCDEFGHIJ"},
      {"CUP row;col", "\x1b[10;20H", 20, 10, "ABCDEFGHIJ"},
      {"HVP", "\x1b[2;3f", 3, 2, "ABCDEFGHIJ"},
      {"CUP column only", "\x1b[;7H", 7, 1, "ABCDEFGHIJ"},
      {"CUP zero is one", "\x1b[0;0H", 1, 1, "ABCDEFGHIJ"},
      {"CUP clamped", "\x1b[99;200H", 80, 25, "ABCDEFGHIJ"},
      {"CUP huge", "\x1b[99999999999999999999;1H", 1, 25, "ABCDEFGHIJ"},
      {"CUU", "\x1b[A", 5, 2, "ABCDEFGHIJ"},
      {"CUU stops at top", "\x1b[9A", 5, 1, "ABCDEFGHIJ"},
      {"CUD", "\x1b[2B", 5, 5, "ABCDEFGHIJ"},
      {"CUD stops at bottom, no scroll", "\x1b[50B", 5, 25, "ABCDEFGHIJ"},
      {"CUF", "\x1b[10C", 15, 3, "ABCDEFGHIJ"},
      {"CUF stops at 80", "\x1b[100C", 80, 3, "ABCDEFGHIJ"},
      {"CUB", "\x1b[2D", 3, 3, "ABCDEFGHIJ"},
      {"CUB zero is one", "\x1b[0D", 4, 3, "ABCDEFGHIJ"},
      {"CUB stops at 1", "\x1b[20D", 1, 3, "ABCDEFGHIJ"},
      {"EL to end", "\x1b[1;4H\x1b[K", 4, 1, "ABC"},
      {"EL 0", "\x1b[1;4H\x1b[0K", 4, 1, "ABC"},
      {"EL to cursor", "\x1b[1;4H\x1b[1K", 4, 1, "    EFGHIJ"},
      {"EL whole row", "\x1b[1;4H\x1b[2K", 4, 1, ""},
      {"ED 2 clears and homes", "\x1b[2J", 1, 1, ""},
      {"ED 0 from cursor", "\x1b[1;3H\x1b[J", 3, 1, "AB"},
      {"ED 1 to cursor", "\x1b[1;3H\x1b[1J", 3, 1, "   DEFGHIJ"},
      {"save and restore", "\x1b[s\x1b[20;30H\x1b[u", 5, 3, "ABCDEFGHIJ"},
      {"ESC 7 / ESC 8",
       "\x1b"
       "7\x1b[20;30H\x1b"
       "8",
       5, 3, "ABCDEFGHIJ"},
      {"restore without save is home", "\x1b[u", 1, 1, "ABCDEFGHIJ"},
      {"CR", "\r", 1, 3, "ABCDEFGHIJ"},
      {"LF keeps column", "\n", 5, 4, "ABCDEFGHIJ"},
      {"BS", "\b\b", 3, 3, "ABCDEFGHIJ"},
      {"BS stops at 1", "\r\b", 1, 3, "ABCDEFGHIJ"},
      {"TAB", "\t", 9, 3, "ABCDEFGHIJ"},
      {"TAB stops at 80", "\x1b[3;78H\t\t", 80, 3, "ABCDEFGHIJ"},
      {"BEL shows nothing", "\a", 5, 3, "ABCDEFGHIJ"},
      {"NUL shows nothing", std::string(3, '\0'), 5, 3, "ABCDEFGHIJ"},
      {"unknown CSI swallowed", "\x1b[5@\x1b[?25l\x1b[2Z\x1b[>c", 5, 3, "ABCDEFGHIJ"},
      {"unknown ESC swallowed", "\x1b(B\x1b]", 5, 3, "ABCDEFGHIJ"},
      {"private marker on CUP ignored", "\x1b[?10;10H", 5, 3, "ABCDEFGHIJ"},
      {"overwrite", "\x1b[1;2Hxy", 4, 1, "AxyDEFGHIJ"},
  };
  for (const CsiCase& c : cases) {
    ScreenModel m;
    m.Write("ABCDEFGHIJ\x1b[3;5H");
    m.Write(c.in);
    EXPECT_EQ(m.CursorCol(), c.col) << c.name;
    EXPECT_EQ(m.CursorRow(), c.row) << c.name;
    EXPECT_EQ(m.RowTrimmed(1), c.row1) << c.name;
  }
}

struct SgrCase {
  const char* in;
  Attr attr;
};

TEST(ScreenModel, SelectGraphicRendition) {
  const std::vector<SgrCase> cases = {
      {"", Colour(7, 0)},
      {"\x1b[1;33m", Colour(3, 0, true)},
      {"\x1b[0;31m", Colour(1, 0)},
      {"\x1b[1;33;40m", Colour(3, 0, true)},
      {"\x1b[0;1;40;37m", Colour(7, 0, true)},
      {"\x1b[5;37m", Colour(7, 0, false, true)},
      {"\x1b[1;44m", Colour(7, 4, true)},
      {"\x1b[30;47m", Colour(0, 7)},
      {"\x1b[1;31m\x1b[m", Colour(7, 0)},
      {"\x1b[1;31m\x1b[0m", Colour(7, 0)},
      {"\x1b[1;31m\x1b[;32m", Colour(2, 0)},
      {"\x1b[1;32m\x1b[22m", Colour(2, 0)},
      {"\x1b[5m\x1b[25m", Colour(7, 0)},
      {"\x1b[33;44m\x1b[7m", Colour(4, 3)},
      {"\x1b[1;33;44m\x1b[7m", Colour(4, 3, true)},
      {"\x1b[33;44m\x1b[7m\x1b[27m", Colour(3, 4)},
      {"\x1b[32;41m\x1b[8m", Colour(1, 1)},
      {"\x1b[32;41m\x1b[39;49m", Colour(7, 0)},
      {"\x1b[2;3;4;6;38;90;107m", Colour(7, 0)},
      {"\x1b[31;1;5;46m", Colour(1, 6, true, true)},
  };
  for (const SgrCase& c : cases) {
    ScreenModel m;
    m.Write(std::string(c.in) + "X");
    EXPECT_EQ(m.AttrAt(1, 1), c.attr) << c.in + 1;
  }
}

TEST(ScreenModel, ErasingUsesThePenAndScrollingBringsBlankRows) {
  ScreenModel m;
  m.Write("\x1b[44m\x1b[2J");
  EXPECT_EQ(m.AttrAt(80, 25), Colour(7, 4));
  m.Write("\x1b[0m\x1b[25;1Htop?\n");
  EXPECT_EQ(m.RowTrimmed(24), "top?");
  EXPECT_EQ(m.AttrAt(1, 1), Colour(7, 4)) << "row 2 moved up";
  EXPECT_EQ(m.AttrAt(1, 25), Colour(7, 0)) << "new row in the pen's colours";
  EXPECT_EQ(m.CursorCol(), 5);
}

TEST(ScreenModel, WrapAndScrollAtTheLastCell) {
  ScreenModel m;
  m.Write("first\x1b[25;80HZ");
  EXPECT_EQ(m.RowTrimmed(24), std::string(79, ' ') + "Z");
  EXPECT_EQ(m.CursorRow(), 25);
  EXPECT_EQ(m.CursorCol(), 1);
  EXPECT_EQ(m.RowTrimmed(1), "") << "row 1 scrolled off";
  // With wrap off the last column is overwritten in place.
  m.Write("\x1b[=7l\x1b[1;79Habc");
  EXPECT_EQ(m.RowText(1).substr(78), "ac");
  EXPECT_EQ(m.CursorCol(), 80);
  EXPECT_EQ(m.CursorRow(), 1);
  m.Write("\x1b[?7hd");
  EXPECT_EQ(m.CursorCol(), 1);
  EXPECT_EQ(m.CursorRow(), 2);
}

TEST(ScreenModel, CursorPositionReport) {
  ScreenModel m;
  m.Write("\x1b[6n");
  EXPECT_EQ(m.TakeHostReplies(), "\x1b[1;1R");
  EXPECT_EQ(m.TakeHostReplies(), "") << "taken once";
  m.Write("\x1b[12;34H\x1b[6nxyz\x1b[6n\x1b[5n\x1b[?6n");
  EXPECT_EQ(m.TakeHostReplies(), "\x1b[12;34R\x1b[12;37R");
  // A host that asks forever cannot make the reply buffer grow without end.
  for (int i = 0; i < 100000; ++i) m.Write("\x1b[6n");
  EXPECT_LE(m.TakeHostReplies().size(), 4096u);
}

TEST(ScreenModel, SnapshotRestoresCellsAndCursor) {
  ScreenModel m;
  m.Write("\x1b[1;31mred\x1b[10;10H");
  ScreenModel::Snapshot s = m.Save();
  m.Write("\x1b[2J\x1b[0mover");
  m.Restore(s);
  EXPECT_EQ(m.RowTrimmed(1), "red");
  EXPECT_EQ(m.AttrAt(1, 1), Colour(1, 0, true));
  EXPECT_EQ(m.CursorCol(), 10);
  EXPECT_EQ(m.CursorRow(), 10);
}

TEST(ScreenModel, ControlBytesShowTheirGlyphs) {
  ScreenModel m;
  m.Write("\x01\x0c\x1a\x7f\x80\xff");
  EXPECT_EQ(m.RowTrimmed(1), "\x01\x0c\x1a\x7f\x80\xff");
  EXPECT_EQ(m.bells(), 0);
  m.Write("\a\a");
  EXPECT_EQ(m.bells(), 2);
}

// Whatever a host sends, the model stays in bounds and answers afterwards.
TEST(ScreenModel, HostileInputIsHarmless) {
  ScreenModel m;
  std::string junk;
  for (int i = 0; i < 256; ++i) junk += static_cast<char>(i);
  m.Write(junk);
  m.Write(std::string(100000, 'x'));
  m.Write(std::string(100000, '\0'));
  std::string params = "\x1b[";
  for (int i = 0; i < 500; ++i) params += "1234567890123456789012345678901234567890;";
  m.Write(params + "H");
  m.Write("\x1b[" + std::string(100000, '9') + "B");
  m.Write("\x1b[" + std::string(100000, ';') + "m");
  m.Write(std::string(1000, '\x1b'));
  m.Write("\x1b[");  // left open
  m.Write("0m\x1b[2J\x1b[3;4Hok\x1b[6n");
  EXPECT_EQ(m.RowTrimmed(3), "   ok");
  EXPECT_EQ(m.TakeHostReplies().substr(0, 1), "\x1b");
  EXPECT_EQ(m.CursorCol(), 6);
}

// One step of a session: the host's bytes, the program's text, the program
// placing its cursor (1-based), the program drawing the bottom line, or the
// program saving the screen, writing over it and restoring it (the shell).
struct Step {
  enum Who { kHost, kProgram, kPlace, kBottomLine, kAway } who;
  std::string text;
  int col = 0, row = 0;
};

Step Host(std::string t) {
  return {Step::kHost, std::move(t)};
}
Step Program(std::string t) {
  return {Step::kProgram, std::move(t)};
}
Step Place(int col, int row) {
  return {Step::kPlace, "", col, row};
}
Step BottomLine(std::string t) {
  return {Step::kBottomLine, std::move(t)};
}
Step Away() {
  return {Step::kAway, ""};
}

void Play(ScreenModel& m, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    switch (s.who) {
      case Step::kHost:
        m.Write(s.text);
        break;
      case Step::kProgram:
        m.WriteText(s.text);
        break;
      case Step::kPlace:
        m.PlaceCursor(s.col - 1, s.row - 1);
        break;
      case Step::kBottomLine:
        m.BeginStatusLine();
        m.PlaceCursor(0, ScreenFrame::kRows - 1);
        m.WriteText(s.text);
        m.EndStatusLine();
        break;
      case Step::kAway: {
        const ScreenModel::Snapshot saved = m.Save();
        m.ClearScreen();
        m.WriteText("$ exit\n");
        m.Restore(saved);
        break;
      }
    }
  }
}

// Lines "l1" .. "l24", leaving the cursor at column 1 of row 25.
std::string TwentyFourLines() {
  std::string t;
  for (int i = 1; i <= 24; ++i) t += "l" + std::to_string(i) + "\r\n";
  return t;
}

// The program's text never lands inside a line the host is still writing,
// and the host's text never continues inside the program's.
TEST(ScreenModel, TheProgramsTextAndTheHostsLinesKeepApart) {
  const std::string prompt = "Command [1]? : ";
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::pair<int, std::string>> rows;  // row, its text trimmed
    int col, row;                                   // the cursor afterwards
  } cases[] = {
      {"a note after the host's carriage return: the next line starts at column 1",
       {Host("Warps to Sector(s) :  2 - 3\r"), Program("\nNotation is abc."), Host("\n" + prompt)},
       {{1, "Warps to Sector(s) :  2 - 3"}, {2, "Notation is abc."}, {3, "Command [1]? :"}},
       16,
       3},
      {"a message in the middle of the host's line: the line moves below it, whole",
       {Host("We'll sell them for 3,399 cre"), Program("\n\nTransaction not consumated.\n\n"),
        Host("dits.\r\n")},
       {{1, ""}, {3, "Transaction not consumated."}, {5, "We'll sell them for 3,399 credits."}},
       1,
       6},
      {"only the end of the host's line after a note: the note stays under the line",
       {Host("Ports   : Nova, Class 5 (SBS)"), Program("\nThis port is buying Organics."),
        Host("\x1b[K\x1b[m\r\nPlanets : none\r\n")},
       {{1, "Ports   : Nova, Class 5 (SBS)"},
        {2, "This port is buying Organics."},
        {3, "Planets : none"}},
       1,
       4},
      {"the program puts the cursor back: the host goes on in place",
       {Host("abc"), Place(10, 1), Program("XYZ"), Place(4, 1), Host("def")},
       {{1, "abcdef   XYZ"}},
       7,
       1},
      {"a host that places its cursor finds it where it left it",
       {Host("\x1b[10;20Hname: "), Program("\r\nnote"), Host("Bob")},
       {{10, std::string(19, ' ') + "name: Bob"}, {11, "note"}},
       29,
       10},
      {"the host's echo after the program wrote goes with its prompt",
       {Host(prompt), Program("/+"), Program("\nTrade percentage now set to 1.6 percent.\n"),
        Host("D\r\n")},
       {{1, "Command [1]? : /+"},
        {2, "Trade percentage now set to 1.6 percent."},
        {3, "Command [1]? : D"}},
       1,
       4},
      {"the bottom line under a prompt on row 25 lifts the prompt a row",
       {Host(TwentyFourLines() + prompt), BottomLine("Command:")},
       {{23, "l24"}, {24, "Command [1]? :"}, {25, "Command:"}},
       16,
       24},
      {"the bottom line gives way to the host's next line",
       {Host(TwentyFourLines() + prompt), BottomLine("Command:         Current: 1"),
        Host("D\r\n<Re-Display>")},
       {{24, "Command [1]? : D"}, {25, "<Re-Display>"}},
       13,
       25},
      {"after the program's own text the cursor stays in the command field",
       {Host("l1\r\n"), Program("\nmessage\n"), BottomLine("Command:")},
       {{3, "message"}, {25, "Command:"}},
       9,
       25},
      {"a prompt the program echoed on is lifted, not covered",
       {Host(TwentyFourLines() + prompt), Program("/j"), BottomLine("/j: no such command")},
       {{24, "Command [1]? : /j"}, {25, "/j: no such command"}},
       20,
       25},
      {"a prompt's last blank, come after the program's words, leaves the prompt where it is",
       {Host("l1\r\nCommand [1]? :"), Program("\nNo port in this sector.\n"),
        BottomLine("Command:"), Host(" ")},
       {{2, "Command [1]? :"}, {3, "No port in this sector."}, {25, "Command:"}},
       9,
       25},
      {"and the answer's echo brings the prompt below the words, blank and all",
       {Host("l1\r\nCommand [1]? :"), Program("\nNo port in this sector.\n"),
        BottomLine("Command:"), Host(" D")},
       {{1, "l1"},
        {2, ""},
        {3, "No port in this sector."},
        {4, "Command [1]? : D"},
        {25, "Command:"}},
       17,
       4},
      {"and the host's echo then gets its prompt back on row 25, the bottom line giving way",
       {Host(TwentyFourLines() + prompt), Program("/j"), BottomLine("/j: no such command"),
        Host("D")},
       {{23, "l24"}, {24, "Command [1]? : /j"}, {25, "Command [1]? : D"}},
       17,
       25},
      {"a closing message under the prompt: the next key's echo takes the bottom line's row",
       {Host(TwentyFourLines() + prompt), Program("\nBought 50 Equipment for 3344.\n"),
        BottomLine("Command:         Current: 4"), Host("D\r\n<Re-Display>")},
       {{22, ""},
        {23, "Bought 50 Equipment for 3344."},
        {24, "Command [1]? : D"},
        {25, "<Re-Display>"}},
       13,
       25},
      {"the program's own words placed above the prompt: the prompt goes on below both",
       {Host(TwentyFourLines() + prompt), Program("/5n"), Place(1, 23), Program("Notation: abc"),
        BottomLine("Command:"), Host("D\r\n<Re-Display>")},
       {{21, "Notation: abc"},
        {22, "l24"},
        {23, "Command [1]? : /5n"},
        {24, "Command [1]? : D"},
        {25, "<Re-Display>"}},
       13,
       25},
      {"and the same after the screen was saved, written over and restored",
       {Host(TwentyFourLines() + prompt), Program("\nBought 50 Equipment for 3344.\n"),
        BottomLine("Command:         Current: 4"), Away(), Host("D\r\n<Re-Display>")},
       {{22, ""},
        {23, "Bought 50 Equipment for 3344."},
        {24, "Command [1]? : D"},
        {25, "<Re-Display>"}},
       13,
       25},
      {"the next command typed in the command field: its words follow the last ones",
       {Host(TwentyFourLines() + prompt), Program("/+"),
        Program("\nTrade percentage now set to 1.6 percent.\n"), BottomLine("Command:"),
        Program("/+"), Program("\nTrade percentage now set to 1.7 percent.\n"),
        BottomLine("Command:")},
       {{22, "Command [1]? : /+"},
        {23, "Trade percentage now set to 1.6 percent."},
        {24, "Trade percentage now set to 1.7 percent."},
        {25, "Command:"}},
       9,
       25},
      {"a host that places its cursor and writes down to row 25: the bottom line gives way",
       {Host("\x1b[20;1Hname: "), Program("\r\nnote\n"), BottomLine("Command:"),
        Host("Bob\r\n1\r\n2\r\n3\r\n4\r\n5")},
       {{20, "name: Bob"}, {24, "4"}, {25, "5"}},
       2,
       25},
      {"a message after a word of the host's prompt: the word moves on with the rest",
       {Host("l1\r\n\x1b[35mCommand"), Program("\n\nStealing not successful.\n\n"),
        Host(" [TL]? : ")},
       {{2, ""}, {4, "Stealing not successful."}, {6, "Command [TL]? :"}},
       17,
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenModel m;
    Play(m, c.steps);
    for (const auto& [row, text] : c.rows) EXPECT_EQ(m.RowTrimmed(row), text) << "row " << row;
    EXPECT_EQ(m.CursorCol(), c.col);
    EXPECT_EQ(m.CursorRow(), c.row);
  }
}

// Each writer has its pen: the program's text never takes the host's last
// colour (with colours off it sends none), nor the host the program's.
TEST(ScreenModel, EachWriterKeepsItsColours) {
  ScreenModel m;
  Play(m, {Host("\x1b[1;31mred\r\n"), Program("plain\n"), Host("more\r\n"),
           Program("\x1b[1;32mgreen\n"), Host("again\r\n"), Program("again\n"), Host("\x1b[1;3"),
           Program("ok\n"), Host("4mblue\r\n")});
  const struct {
    int row;
    const char* text;
    Attr attr;
  } rows[] = {
      {1, "red", Colour(1, 0, true)},   {2, "plain", Colour(7, 0)},
      {3, "more", Colour(1, 0, true)},  {4, "green", Colour(2, 0, true)},
      {5, "again", Colour(1, 0, true)}, {6, "again", Colour(2, 0, true)},
      {7, "ok", Colour(2, 0, true)},    {8, "blue", Colour(4, 0, true)},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(m.RowTrimmed(r.row), r.text) << r.row;
    EXPECT_EQ(m.AttrAt(1, r.row), r.attr) << r.row;
  }
}

}  // namespace
}  // namespace qv
