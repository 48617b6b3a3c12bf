#include "platform/screen_bytes.h"

#include <cstdio>

namespace qv {

namespace {

void AppendSgr(std::string* out, const Attr& a, bool reverse = false, bool concealed = false) {
  char sgr[48];
  std::snprintf(sgr, sizeof sgr, "\x1b[0%s%s%s%s;%d;%dm", a.bright ? ";1" : "", a.blink ? ";5" : "",
                reverse ? ";7" : "", concealed ? ";8" : "", 30 + a.fg, 40 + a.bg);
  out->append(sgr);
}

void AppendCursor(std::string* out, int col, int row) {
  char at[32];
  std::snprintf(at, sizeof at, "\x1b[%d;%dH", row, col);
  out->append(at);
}

// The last column worth drawing on a row (blanks on black are what the
// clearing leaves), -1 for none. Never the last cell of the screen: a
// terminal that scrolls when it is written would lose the top row.
int LastDrawn(const ScreenFrame& f, int row) {
  int last = ScreenFrame::kCols - 1;
  if (row == ScreenFrame::kRows - 1) --last;
  for (; last >= 0; --last) {
    const Cell& c = f.cell(last, row);
    if (c.ch != ' ' || c.attr.bg != 0) break;
  }
  return last;
}

}  // namespace

std::string ScreenBytes(const ScreenModel& model) {
  const ScreenFrame& f = model.frame();
  std::string out = "\x1b[0m\x1b[2J";
  Attr pen;  // what "0m" leaves
  for (int row = 0; row < ScreenFrame::kRows; ++row) {
    const int last = LastDrawn(f, row);
    if (last < 0) continue;
    AppendCursor(&out, 1, row + 1);
    for (int col = 0; col <= last; ++col) {
      const Cell& c = f.cell(col, row);
      if (!(c.attr == pen)) {
        AppendSgr(&out, c.attr);
        pen = c.attr;
      }
      // A control byte in a cell would act on the terminal, not be drawn.
      out.push_back(static_cast<char>(c.ch < 0x20 || c.ch == 0x7F ? ' ' : c.ch));
    }
  }
  const Pen& host = model.HostPen();
  AppendSgr(&out, host.colours, host.reverse, host.concealed);
  AppendCursor(&out, model.CursorCol(), model.CursorRow());
  return out;
}

}  // namespace qv
