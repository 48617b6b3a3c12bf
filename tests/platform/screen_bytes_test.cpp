#include "platform/screen_bytes.h"

#include <gtest/gtest.h>

#include <string>

#include "support/game_text.h"

namespace qv {
namespace {

// The screen drawn from its bytes on a terminal that was showing something
// else is the screen: every cell, the cursor, and the colours the host's
// next text gets. The model scrolls as soon as the last cell is written,
// as some terminals do: the drawing leaves that cell alone.
TEST(ScreenBytes, DrawTheScreenAgainElsewhere) {
  std::string full;
  for (int i = 0; i < 30; ++i) full += std::string(80, static_cast<char>('a' + i % 26));
  const struct {
    const char* name;
    std::string host;     // what the host sent
    std::string program;  // the program's own text after it
  } cases[] = {
      {"a prompt", "Command [TL=00:00:00]:[1] (?=Help)? : ", ""},
      {"colours", "\x1b[1;33;44mYellow on blue\x1b[0m plain \x1b[5;31mblinking red", ""},
      {"reverse and concealed", "\x1b[7mreversed\x1b[27m \x1b[8mhidden\x1b[0m", ""},
      {"CP437 and coloured blanks", "\xb3\xc4\xdb\xb0 box \x1b[44m      \x1b[0m\r\n", ""},
      {"cursor placed", "\x1b[10;20Hmiddle\x1b[3;5H", ""},
      {"a full screen", full, ""},
      {"the program wrote last", "\x1b[32mgreen host text", "own message\n"},
      {"a sector display", qvtest::GameTextExampleAt("sector_display_ansi.ans", 0).body, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenModel here;
    here.Write(c.host);
    if (!c.program.empty()) {
      here.ProgramTurn();
      here.WriteText("\x1b[1;31m" + c.program);
    }
    ScreenModel there;
    there.Write("\x1b[45mwhat the terminal showed before\r\n\x1b[1;5;7m");
    there.Write(ScreenBytes(here));
    EXPECT_EQ(there.frame().scrolls(), 0u) << "drawing never scrolls";
    for (int row = 1; row <= 25; ++row) {
      const size_t cols = row == 25 ? 79 : 80;  // the last cell is never drawn
      EXPECT_EQ(there.RowText(row).substr(0, cols), here.RowText(row).substr(0, cols)) << row;
      for (int col = 1; col <= static_cast<int>(cols); ++col)
        if (!(there.AttrAt(col, row) == here.AttrAt(col, row)))
          ADD_FAILURE() << "colour differs at " << col << "," << row;
    }
    EXPECT_EQ(there.CursorCol(), here.CursorCol());
    EXPECT_EQ(there.CursorRow(), here.CursorRow());
    const int col = here.CursorCol(), row = here.CursorRow();
    here.Write("Z");
    there.Write("Z");
    EXPECT_EQ(there.AttrAt(col, row), here.AttrAt(col, row));
  }
}

}  // namespace
}  // namespace qv
