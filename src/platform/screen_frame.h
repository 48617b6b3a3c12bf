#pragma once
// The 80 x 25 text screen as cells of a CP437 character and a colour
// attribute, with the cursor and the pen, in the manner of the DOS console:
// writing in column 80 moves to the next row, a new row below row 25 scrolls
// the screen up. Knows nothing of bytes or escape sequences.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace qv {

// Colours are numbered as in SGR 30-37: 0 black, 1 red, 2 green, 3 yellow,
// 4 blue, 5 magenta, 6 cyan, 7 white.
struct Attr {
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool bright = false;
  bool blink = false;

  friend bool operator==(const Attr&, const Attr&) = default;
};

struct Cell {
  uint8_t ch = ' ';
  Attr attr;

  friend bool operator==(const Cell&, const Cell&) = default;
};

// The drawing state that SGR sets; Attr() is what a written cell gets.
struct Pen {
  Attr colours;
  bool reverse = false;
  bool concealed = false;

  Attr CellAttr() const;
};

class ScreenFrame {
 public:
  static constexpr int kCols = kScreenCols;
  static constexpr int kRows = kScreenRows;
  using Grid = std::array<std::array<Cell, kCols>, kRows>;

  ScreenFrame() { Reset(); }
  void Reset();

  // Cursor, 0-based internally: col 0..79, row 0..24.
  int col() const { return col_; }
  int row() const { return row_; }
  void MoveTo(int col, int row);  // clamped to the screen
  void MoveBy(int dcol, int drow);

  Pen& pen() { return pen_; }
  const Pen& pen() const { return pen_; }

  // Puts ch at the cursor and advances, wrapping and scrolling as DOS does.
  void Print(uint8_t ch);
  // Print for each byte of text, none of them a control.
  void PrintRun(std::string_view text);
  void CarriageReturn() { col_ = 0; }
  void LineFeed();  // down one row, scrolling at the bottom
  void Backspace() {
    if (col_ > 0) --col_;
  }
  void Tab();  // to the next multiple-of-8 stop, at most column 80

  // Erasing fills with blanks in the pen's attribute.
  void EraseInLine(int from_col, int to_col);  // inclusive, this row
  void EraseRows(int from_row, int to_row);    // inclusive
  void ClearAll();                             // whole screen, cursor home
  void ScrollUp();

  void SaveCursor() { saved_col_ = col_, saved_row_ = row_; }
  void RestoreCursor() { MoveTo(saved_col_, saved_row_); }
  void SetWrap(bool on) { wrap_ = on; }

  const Cell& cell(int col, int row) const { return grid_[row][col]; }
  void SetCell(int col, int row, const Cell& c) { grid_[row][col] = c; }
  const Grid& grid() const { return grid_; }
  void SetGrid(const Grid& grid) { grid_ = grid; }
  // Rows scrolled off the top so far: a row r seen when this was n is now at
  // r - (scrolls() - n).
  uint32_t scrolls() const { return scrolls_; }

  // Called with a row's cells just before it leaves the screen, by scrolling
  // off the top or by a clear of the whole screen.
  using RowListener = std::function<void(const std::array<Cell, kCols>&)>;
  void SetRowListener(RowListener listener) { row_listener_ = std::move(listener); }

 private:
  void Blank(Cell& c) const { c = Cell{' ', pen_.CellAttr()}; }

  Grid grid_;
  Pen pen_;
  int col_ = 0, row_ = 0;
  int saved_col_ = 0, saved_row_ = 0;
  bool wrap_ = true;
  uint32_t scrolls_ = 0;
  RowListener row_listener_;
};

}  // namespace qv
