// The notes editor on the headless console: what each key does to the
// buffer, the cursor and the 20-line window, as tables of cases.
#include "settings/notes_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/headless_console.h"
#include "support/fixture.h"

namespace qvtest {
namespace {

using namespace qv;

constexpr int kExt = 0x100;  // a key below with this bit is an extended key's scan code
constexpr int kLeft = kExt | key::kLeft, kRight = kExt | key::kRight, kUp = kExt | key::kUp,
              kDown = kExt | key::kDown, kPgUp = kExt | key::kPgUp, kPgDn = kExt | key::kPgDn,
              kHome = kExt | key::kHome, kEnd = kExt | key::kEnd, kIns = kExt | key::kInsert,
              kDel = kExt | key::kDelete;
constexpr int kBs = key::kBackspace, kEnter = key::kEnter;
constexpr int kGuard = 0x5A;

std::vector<int> Repeat(int k, int n) {
  return std::vector<int>(static_cast<size_t>(n), k);
}
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::vector<int> operator+(std::vector<int> a, int k) {
  a.push_back(k);
  return a;
}
std::vector<int> Text(const std::string& s) {
  return std::vector<int>(s.begin(), s.end());
}

// A headless console that keeps the screen as it stood when the keys ran
// out, before the ESC that the console then answers closes the editor.
class LastScreenConsole : public HeadlessConsole {
 public:
  int ReadKey() override {
    if (keys_left() == 0) {
      last = model();
    }
    return HeadlessConsole::ReadKey();
  }
  ScreenModel last;
};

class NotesEditorTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    SetConsole(&screen);
  }
  // A buffer of n blank lines with guard bytes on either side, then lines.
  void Fill(int n, const std::vector<std::pair<int, std::string>>& lines) {
    count = n;
    store.assign(static_cast<size_t>(n + 2) * 81, kGuard);
    for (int i = 0; i < n; ++i) {
      std::memset(Line(i), ' ', 80);
      Line(i)[80] = '\0';
    }
    for (const auto& [i, text] : lines) std::memcpy(Line(i), text.data(), text.size());
  }

  char* Line(int i) { return store.data() + 81 * (i + 1); }
  std::string Trimmed(int i) {
    std::string s(Line(i), 80);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  // Edits with keys; the console answers ESC when they run out.
  void Edit(const std::vector<int>& keys) {
    for (int k : keys) {
      if (k & kExt) {
        screen.PushExtended(k & 0xFF);
      } else {
        screen.PushKeys(std::string(1, static_cast<char>(k)));
      }
    }
    EditNotes(Line(0), "Test Notes", static_cast<int16_t>(count));
  }
  // The screen as the last key left it.
  std::string Row(int r) { return screen.last.RowTrimmed(r); }
  int Col() { return screen.last.CursorCol(); }
  int CursorRow() { return screen.last.CursorRow(); }
  void ExpectGuardsWhole() {
    for (int i = 0; i < 81; ++i) {
      ASSERT_EQ(store[i], kGuard) << "before the buffer, byte " << i;
      ASSERT_EQ(store[store.size() - 81 + i], kGuard) << "after the buffer, byte " << i;
    }
    for (int i = 0; i < count; ++i) ASSERT_EQ(Line(i)[80], '\0') << "line " << i;
  }

  LastScreenConsole screen;
  std::vector<char> store;
  int count = 0;
};

// Lines of a buffer by their index; the lines not named are blank.
using Lines = std::vector<std::pair<int, std::string>>;

struct EditCase {
  const char* what;
  int lines;
  Lines before;
  std::vector<int> keys;
  Lines after;
  int col, row;  // the cursor after the last key
};

TEST_F(NotesEditorTest, KeysEditTheBufferInInsertAndOverwriteMode) {
  const std::string digits =
      "0123456789012345678901234567890123456789"
      "0123456789012345678901234567890123456789";
  const std::string x79(79, 'x');
  const std::vector<int> none;
  const EditCase cases[] = {
      {"three letters at column 1", 20, {}, Text("abc"), {{0, "abc"}}, 4, 1},
      {"insert pushes the line's last character off",
       20,
       {{0, digits}},
       Text("A"),
       {{0, "A" + digits.substr(0, 79)}},
       2,
       1},
      {"insert at column 80 replaces the last character",
       20,
       {{0, x79 + "y"}},
       none + kEnd + Text("Z"),
       {{0, x79 + "Z"}},
       80,
       1},
      {"overwrite replaces", 20, {{0, "hello"}}, none + kIns + Text("ab"), {{0, "abllo"}}, 3, 1},
      {"overwrite at column 80 goes on at the next row",
       20,
       {},
       none + kIns + Repeat(kRight, 79) + Text("Q"),
       {{0, std::string(79, ' ') + "Q"}},
       1,
       2},
      {"overwrite at column 80 of row 20 stays there",
       20,
       {},
       none + kIns + Repeat(kDown, 19) + Repeat(kRight, 79) + Text("QR"),
       {{19, std::string(79, ' ') + "R"}},
       80,
       20},
      {"backspace at column 1 removes the character under the cursor",
       20,
       {{0, "abc"}},
       none + kBs,
       {{0, "bc"}},
       1,
       1},
      {"backspace removes the character left of the cursor",
       20,
       {{0, "abc"}},
       none + kRight + kRight + kBs,
       {{0, "ac"}},
       2,
       1},
      {"Del removes the character at the cursor",
       20,
       {{0, "abc"}},
       none + kRight + kDel,
       {{0, "ac"}},
       2,
       1},
      {"typed control characters are ignored",
       20,
       {{0, "abc"}},
       none + 1 + 9 + 0x7F,
       {{0, "abc"}},
       1,
       1},
      {"Enter splits the line",
       20,
       {{0, "hello world"}, {1, "second"}},
       Repeat(kRight, 6) + kEnter,
       {{0, "hello"}, {1, "world"}, {2, "second"}},
       1,
       2},
      {"Enter loses the buffer's last line",
       20,
       {{0, "a"}, {18, "y"}, {19, "last"}},
       none + kEnter,
       {{1, "a"}, {19, "y"}},
       1,
       2},
      {"Enter on the buffer's last line does nothing",
       20,
       {{19, "tail end"}},
       Repeat(kDown, 19) + Repeat(kRight, 4) + kEnter,
       {{19, "tail end"}},
       5,
       20},
      {"Enter on row 20 splits without scrolling",
       40,
       {{19, "abcdef"}, {20, "x"}},
       Repeat(kDown, 19) + Repeat(kRight, 3) + kEnter,
       {{19, "abc"}, {20, "def"}, {21, "x"}},
       1,
       20},
      {"Del after the text joins the next line, which goes",
       20,
       {{0, "abc"}, {1, "def"}, {2, "ghi"}},
       none + kEnd + kDel,
       {{0, "abcdef"}, {1, "ghi"}},
       4,
       1},
      {"Del joins as much of the next line as fits",
       20,
       {{0, std::string(75, 'a')}, {1, "0123456789"}},
       none + kEnd + kDel,
       {{0, std::string(75, 'a') + "01234"}, {1, "56789"}},
       76,
       1},
      {"Del on the buffer's last line joins nothing",
       20,
       {{19, "xy"}},
       Repeat(kDown, 19) + kEnd + kDel,
       {{19, "xy"}},
       3,
       20},
      {"typing on the buffer's last line in the last window",
       40,
       {},
       none + kPgDn + Repeat(kDown, 19) + Text("end"),
       {{39, "end"}},
       4,
       20},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(c.lines, c.before);
    Edit(c.keys);
    std::vector<std::string> expected(static_cast<size_t>(c.lines));
    for (const auto& [i, text] : c.after) expected[static_cast<size_t>(i)] = text;
    for (int i = 0; i < c.lines; ++i) EXPECT_EQ(Trimmed(i), expected[i]) << "line " << i;
    EXPECT_EQ(Col(), c.col);
    EXPECT_EQ(CursorRow(), c.row);
    ExpectGuardsWhole();
  }
}

// The buffer is full: every line holds 80 characters.
TEST_F(NotesEditorTest, AFullBufferLosesOnlyWhatFallsOffItsEnds) {
  std::vector<std::pair<int, std::string>> lines;
  std::vector<std::string> full;
  for (int i = 0; i < 40; ++i) {
    full.push_back(std::string(80, static_cast<char>('A' + i % 26)));
    lines.push_back({i, full.back()});
  }
  Fill(40, lines);
  Edit(Text("x") + Repeat(kRight, 39) + kEnter + kDel);
  EXPECT_EQ(Trimmed(0), "x" + std::string(39, 'A'));
  // Del at column 1 of the split's second half removes its first character.
  EXPECT_EQ(Trimmed(1), std::string(39, 'A'));
  for (int i = 2; i < 40; ++i) EXPECT_EQ(Trimmed(i), full[i - 1]) << "line " << i;
  ExpectGuardsWhole();
}

// Which buffer line each screen row shows after moving keys, and the cursor.
TEST_F(NotesEditorTest, TheWindowScrollsOverTheBuffer) {
  struct Case {
    const char* what;
    int lines;
    std::vector<int> keys;
    int first;  // the buffer line in row 1
    int col, row;
  } cases[] = {
      {"Down past row 20 scrolls by one", 40, Repeat(kDown, 20), 1, 1, 20},
      {"Up in row 1 scrolls back", 40, Repeat(kDown, 21) + Repeat(kUp, 20), 1, 1, 1},
      {"Down on the last page stays", 40, Repeat(kDown, 45), 20, 1, 20},
      {"PgDn goes a window on", 60, std::vector<int>{kRight, kPgDn}, 20, 2, 1},
      {"PgDn stops at the last window", 50, std::vector<int>{kPgDn, kPgDn}, 30, 1, 1},
      {"PgDn on a 20-line buffer", 20, std::vector<int>{kDown, kPgDn}, 0, 1, 1},
      {"PgUp stops at the first window", 60, std::vector<int>{kPgDn, kPgDn, kPgUp, kPgUp, kPgUp}, 0,
       1, 1},
      {"Home: column 1, row 1, then the first window", 40,
       std::vector<int>{kPgDn, kDown, kRight, kHome, kHome}, 20, 1, 1},
      {"Home a third time", 40, std::vector<int>{kPgDn, kDown, kRight, kHome, kHome, kHome}, 0, 1,
       1},
      {"End on a scrolled page: the end of the cursor line's text", 60,
       std::vector<int>{kPgDn, kDown, kEnd}, 20, 8, 2},
      {"End twice: row 20", 60, std::vector<int>{kPgDn, kDown, kEnd, kEnd}, 20, 8, 20},
      {"End three times: the last window", 60, std::vector<int>{kPgDn, kDown, kEnd, kEnd, kEnd}, 40,
       1, 20},
      {"Left and Right stop at the edges", 20, Repeat(kLeft, 3) + Repeat(kRight, 90), 0, 80, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<int, std::string>> lines;
    for (int i = 0; i < c.lines; ++i) lines.push_back({i, "line " + std::to_string(i)});
    Fill(c.lines, lines);
    Edit(c.keys);
    for (int r = 1; r <= kNoteWindowRows; ++r)
      ASSERT_EQ(Row(r), "line " + std::to_string(c.first + r - 1)) << "row " << r;
    EXPECT_EQ(Col(), c.col);
    EXPECT_EQ(CursorRow(), c.row);
  }
}

TEST_F(NotesEditorTest, TheScreenShowsTheWindowTheHelpAndTheMode) {
  Fill(20, {{0, "first"}});
  Edit({kIns});
  EXPECT_EQ(Row(1), "first");
  EXPECT_EQ(screen.last.AttrAt(1, 1), (Attr{3, 4, true, false}));  // yellow on blue
  EXPECT_EQ(screen.last.AttrAt(80, 20), (Attr{3, 4, true, false}));
  EXPECT_EQ(Row(21), std::string(29, ' ') + "Test Notes");
  EXPECT_EQ(Row(22).substr(0, 24), "Press ESC key when done.");
  EXPECT_EQ(Row(23), "Use Backspace, Enter, Delete, and Insert keys to edit.");
  EXPECT_EQ(Row(24), "Use Arrow, Home, End, PgUp, PgDn keys to move cursor.");
  EXPECT_EQ(screen.last.RowText(22).substr(64, 11), std::string(11, ' '));
  Edit({kIns, kIns});
  EXPECT_EQ(screen.last.RowText(22).substr(64, 11), "Insert Mode");
  // ESC leaves a cleared screen.
  Edit(Text("abc"));
  EXPECT_EQ(screen.model().ScreenText(), "");
  EXPECT_EQ(Trimmed(0), "abcfirst");
}

// Notes from a file may hold any byte: NUL reads as a blank, the other
// control characters are shown as a dot and kept, so nothing on the screen
// moves and nothing of the notes is lost.
TEST_F(NotesEditorTest, ControlCharactersInTheNotesReachTheScreenAsDots) {
  Fill(20, {{0, std::string("a\x1b[2Jb\x07") + '\0' + "c\r\nd"}, {1, "second"}});
  Edit({kEnd});
  EXPECT_EQ(screen.last.RowTrimmed(1),
            "a\xFA[2Jb\xFA c\xFA\xFA"
            "d");
  EXPECT_EQ(Row(2), "second");
  EXPECT_EQ(std::string(Line(0), 12), std::string("a\x1b[2Jb\x07 c\r\nd"));
  EXPECT_EQ(Col(), 13);
  EXPECT_EQ(screen.model().bells(), 0);
}

TEST_F(NotesEditorTest, ABufferOfFewerThanTwentyLinesIsLeftAlone) {
  Fill(19, {{0, "kept"}});
  Edit(Text("abc"));
  EXPECT_EQ(Trimmed(0), "kept");
  EXPECT_EQ(screen.keys_left(), 3u);
}

}  // namespace
}  // namespace qvtest
