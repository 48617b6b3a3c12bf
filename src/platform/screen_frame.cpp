#include "platform/screen_frame.h"

#include <algorithm>

namespace qv {

Attr Pen::CellAttr() const {
  Attr a = colours;
  if (reverse) std::swap(a.fg, a.bg);
  if (concealed) a.fg = a.bg;
  return a;
}

void ScreenFrame::Reset() {
  pen_ = Pen{};
  for (auto& row : grid_) row.fill(Cell{});
  col_ = row_ = saved_col_ = saved_row_ = 0;
  wrap_ = true;
}

void ScreenFrame::MoveTo(int col, int row) {
  col_ = std::clamp(col, 0, kCols - 1);
  row_ = std::clamp(row, 0, kRows - 1);
}

void ScreenFrame::MoveBy(int dcol, int drow) {
  // Parameters are capped well below int's range, so the sums cannot overflow.
  MoveTo(col_ + dcol, row_ + drow);
}

void ScreenFrame::Print(uint8_t ch) {
  grid_[row_][col_] = Cell{ch, pen_.CellAttr()};
  if (col_ < kCols - 1) {
    ++col_;
  } else if (wrap_) {
    col_ = 0;
    LineFeed();
  }
}

void ScreenFrame::PrintRun(std::string_view text) {
  const Attr attr = pen_.CellAttr();
  for (char ch : text) {
    grid_[row_][col_] = Cell{static_cast<uint8_t>(ch), attr};
    if (col_ < kCols - 1) {
      ++col_;
    } else if (wrap_) {
      col_ = 0;
      LineFeed();
    }
  }
}

void ScreenFrame::LineFeed() {
  if (row_ < kRows - 1) {
    ++row_;
  } else {
    ScrollUp();
  }
}

void ScreenFrame::Tab() {
  col_ = std::min((col_ / 8 + 1) * 8, kCols - 1);
}

void ScreenFrame::ScrollUp() {
  ++scrolls_;
  if (row_listener_) row_listener_(grid_[0]);
  std::move(grid_.begin() + 1, grid_.end(), grid_.begin());
  for (Cell& c : grid_[kRows - 1]) Blank(c);
}

void ScreenFrame::EraseInLine(int from_col, int to_col) {
  from_col = std::max(from_col, 0);
  to_col = std::min(to_col, kCols - 1);
  for (int c = from_col; c <= to_col; ++c) Blank(grid_[row_][c]);
}

void ScreenFrame::EraseRows(int from_row, int to_row) {
  from_row = std::max(from_row, 0);
  to_row = std::min(to_row, kRows - 1);
  for (int r = from_row; r <= to_row; ++r)
    for (Cell& c : grid_[r]) Blank(c);
}

void ScreenFrame::ClearAll() {
  if (row_listener_) {
    int last = kRows - 1;
    auto blank_row = [&](int r) {
      return std::all_of(grid_[r].begin(), grid_[r].end(),
                         [](const Cell& c) { return c.ch == ' '; });
    };
    while (last >= 0 && blank_row(last)) --last;
    for (int r = 0; r <= last; ++r) row_listener_(grid_[r]);
  }
  EraseRows(0, kRows - 1);
  col_ = row_ = 0;
}

}  // namespace qv
