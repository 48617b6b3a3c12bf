#include "settings/notes_editor.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "session/primitives.h"

namespace qv {

namespace {

constexpr int kChars = 80;
constexpr int kLineBytes = kChars + 1;
constexpr int kModeCol = 65, kModeRow = 22;
constexpr const char* kTextColour = "1;33;44m";
constexpr char kControlShown = static_cast<char>(0xFA);  // a middle dot

bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// Character k removed, the rest moved left, a blank at the end.
void RemoveAt(char* line, int k) {
  std::memmove(line + k, line + k + 1, static_cast<size_t>(kChars - 1 - k));
  line[kChars - 1] = ' ';
}

// c at k, the rest moved right, the last character dropped.
void InsertAt(char* line, int k, char c) {
  std::memmove(line + k + 1, line + k, static_cast<size_t>(kChars - 1 - k));
  line[k] = c;
}

bool BlankFrom(const char* line, int k) {
  return std::all_of(line + k, line + kChars, [](char c) { return c == ' '; });
}

// The column after the line's last non-blank character, 1 to 80.
int TextEnd(const char* line) {
  int n = kChars;
  while (n > 0 && line[n - 1] == ' ') --n;
  return std::min(n + 1, kChars);
}

class Editor {
 public:
  Editor(char* notes, int lines) : notes_(notes), lines_(lines) {}
  void Open(const char* heading);
  // False on ESC.
  bool Key(int k, int scan);
  void Close();

 private:
  char* LineAt(int n) { return notes_ + static_cast<size_t>(n) * kLineBytes; }
  int CursorLine() const { return offset_ + row_ - 1; }
  char* Cursor() { return LineAt(CursorLine()); }
  int LastOffset() const { return lines_ - kNoteWindowRows; }
  void PlaceCursor() { Con().GotoXY(col_, row_); }
  void PrintLine(int row);
  void PrintPage();
  void ShowMode();

  void Backspace();
  void Enter();
  void Type(char c);
  void Extended(int scan);
  void Up();
  void Down();
  void Home();
  void End();
  void Delete();
  void Join();

  char* notes_;
  int lines_;
  int offset_ = 0;  // the buffer line in screen row 1
  bool insert_ = true;
  int col_ = 1, row_ = 1;
};

// Screen row `row` shows buffer line offset_ + row - 1; control characters as
// a dot, so that none reaches the screen as a command.
void Editor::PrintLine(int row) {
  const char* line = LineAt(offset_ + row - 1);
  char shown[kChars];
  for (int i = 0; i < kChars; ++i)
    shown[i] = IsControl(static_cast<unsigned char>(line[i])) ? kControlShown : line[i];
  Con().GotoXY(1, row);
  AnsiPrint(kTextColour);
  ConWrite(std::string_view(shown, kChars));
}

void Editor::PrintPage() {
  for (int row = 1; row <= kNoteWindowRows; ++row) PrintLine(row);
  PlaceCursor();
}

void Editor::ShowMode() {
  Con().GotoXY(kModeCol, kModeRow);
  AnsiPrint("1;40;37m");
  ConPrintf("%11s", insert_ ? "Insert Mode" : "  ");
  PlaceCursor();
}

void Editor::Open(const char* heading) {
  for (int n = 0; n < lines_; ++n) {
    char* line = LineAt(n);
    std::replace(line, line + kChars, '\0', ' ');
    line[kChars] = '\0';
  }
  Con().ClrScr();
  Con().GotoXY(30, 21);
  AnsiPrint("1;35;40m");
  ConWrite(heading);
  constexpr struct {
    const char* colour;
    const char* text;
  } kHelp[] = {{"1;36;40m", "Press ESC key when done."},
               {"1;32;40m", "Use Backspace, Enter, Delete, and Insert keys to edit."},
               {"1;31;40m", "Use Arrow, Home, End, PgUp, PgDn keys to move cursor."}};
  for (int i = 0; i < 3; ++i) {
    Con().GotoXY(1, 22 + i);
    AnsiPrint(kHelp[i].colour);
    ConWrite(kHelp[i].text);
  }
  ShowMode();
  PrintPage();
}

void Editor::Close() {
  AnsiPrint("1;32;40m");
  Con().ClrScr();
}

bool Editor::Key(int k, int scan) {
  switch (k) {
    case key::kEsc:
      return false;
    case key::kExtended:
      Extended(scan);
      break;
    case key::kBackspace:
      Backspace();
      break;
    case key::kEnter:
      Enter();
      break;
    default:
      if (!IsControl(static_cast<unsigned char>(k))) Type(static_cast<char>(k));
      break;
  }
  return true;
}

// At column 1 the character under the cursor goes, and the cursor stays.
void Editor::Backspace() {
  RemoveAt(Cursor(), col_ > 1 ? col_ - 2 : 0);
  if (col_ > 1) --col_;
  PrintLine(row_);
  PlaceCursor();
}

// Splits the line at the cursor into a new line below; the buffer's last
// line is lost. On the last line there is no line to receive the split, and
// nothing happens.
void Editor::Enter() {
  const int at = CursorLine();
  if (at + 1 >= lines_) return;
  for (int n = lines_ - 1; n > at + 1; --n) std::memcpy(LineAt(n), LineAt(n - 1), kChars);
  char* line = Cursor();
  char* below = LineAt(at + 1);
  const int k = col_ - 1;
  std::memset(below, ' ', kChars);
  std::memcpy(below, line + k, static_cast<size_t>(kChars - k));
  std::memset(line + k, ' ', static_cast<size_t>(kChars - k));
  col_ = 1;
  row_ = std::min(row_ + 1, kNoteWindowRows);
  PrintPage();
}

// Overwriting column 80 moves to the next row, except on the window's last
// row, where the cursor stays: it always stands on a line of the buffer.
void Editor::Type(char c) {
  char* line = Cursor();
  const int row = row_;
  if (insert_) {
    InsertAt(line, col_ - 1, c);
    col_ = std::min(col_ + 1, kChars);
  } else {
    line[col_ - 1] = c;
    if (col_ < kChars) {
      ++col_;
    } else if (row_ < kNoteWindowRows) {
      col_ = 1, ++row_;
    }
  }
  PrintLine(row);
  PlaceCursor();
}

void Editor::Extended(int scan) {
  switch (scan) {
    case key::kLeft:
      col_ = std::max(col_ - 1, 1);
      break;
    case key::kRight:
      col_ = std::min(col_ + 1, kChars);
      break;
    case key::kUp:
      Up();
      break;
    case key::kDown:
      Down();
      break;
    case key::kPgUp:
      offset_ = std::max(offset_ - kNoteWindowRows, 0);
      row_ = 1;
      PrintPage();
      break;
    case key::kPgDn:
      offset_ = std::min(offset_ + kNoteWindowRows, LastOffset());
      row_ = 1;
      PrintPage();
      break;
    case key::kHome:
      Home();
      break;
    case key::kEnd:
      End();
      break;
    case key::kInsert:
      insert_ = !insert_;
      ShowMode();
      break;
    case key::kDelete:
      Delete();
      break;
    default:
      break;
  }
  PlaceCursor();
}

void Editor::Up() {
  if (row_ > 1) {
    --row_;
  } else if (offset_ > 0) {
    --offset_;
    PrintPage();
  }
}

void Editor::Down() {
  if (row_ < kNoteWindowRows) {
    ++row_;
  } else if (offset_ < LastOffset()) {
    ++offset_;
    PrintPage();
  }
}

// Column 1, then row 1, then the buffer's first page.
void Editor::Home() {
  if (col_ > 1) {
    col_ = 1;
  } else if (row_ > 1) {
    row_ = 1;
  } else if (offset_ > 0) {
    offset_ = 0;
    PrintPage();
  }
}

// The end of the line's text, then row 20, then the buffer's last page.
void Editor::End() {
  const int end = TextEnd(Cursor());
  if (col_ < end) {
    col_ = end;
  } else if (row_ < kNoteWindowRows) {
    row_ = kNoteWindowRows;
  } else {
    offset_ = std::max(offset_, LastOffset());
    col_ = 1;
    PrintPage();
  }
}

void Editor::Delete() {
  if (BlankFrom(Cursor(), col_ - 1)) {
    Join();
    return;
  }
  RemoveAt(Cursor(), col_ - 1);
  PrintLine(row_);
}

// The next line's characters fill the cursor line from the cursor on; a next
// line left blank is removed, the lines below moving up.
void Editor::Join() {
  const int at = CursorLine();
  if (at + 1 >= lines_) return;
  char* line = Cursor();
  char* next = LineAt(at + 1);
  for (int k = col_ - 1; k < kChars; ++k) {
    line[k] = next[0];
    RemoveAt(next, 0);
  }
  if (BlankFrom(next, 0)) {
    for (int n = at + 1; n + 1 < lines_; ++n) std::memcpy(LineAt(n), LineAt(n + 1), kChars);
    std::memset(LineAt(lines_ - 1), ' ', kChars);
  }
  PrintPage();
}

}  // namespace

void EditNotes(char* Notes, const char* Heading, int16_t NumNoteLines) {
  if (Notes == nullptr || NumNoteLines < kNoteWindowRows) return;
  Editor editor(Notes, NumNoteLines);
  editor.Open(Heading);
  for (;;) {
    AnsiPrint(kTextColour);
    Con().Flush();
    int scan = 0;
    const int k = ReadKeyFull(&scan);
    if (!editor.Key(k, scan)) break;
  }
  editor.Close();
}

}  // namespace qv
