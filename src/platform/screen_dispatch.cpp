#include "platform/screen_dispatch.h"

#include <array>
#include <cstdio>

#include "platform/screen_model.h"

namespace qv {

namespace {

using Handler = void (*)(ScreenModel&, const ScreenSequence&);
enum class Kind { kControl, kEscape, kCsi };

struct Entry {
  Handler handler = nullptr;
  bool takes_marker = false;  // CSI with a private marker reaches it
};

struct Tables {
  std::array<Entry, 0x20> control;
  std::array<Entry, 0x80> escape;
  std::array<Entry, 0x80> csi;
};

Tables& Registry() {
  static Tables tables;
  return tables;
}

// Registers a handler by its final (or control) byte, next to its definition.
struct Function {
  Function(Kind kind, uint8_t byte, Handler handler, bool takes_marker = false) {
    Tables& t = Registry();
    Entry e{handler, takes_marker};
    switch (kind) {
      case Kind::kControl:
        t.control[byte] = e;
        break;
      case Kind::kEscape:
        t.escape[byte] = e;
        break;
      case Kind::kCsi:
        t.csi[byte] = e;
        break;
    }
  }
};

// --- Controls -------------------------------------------------------------

// NUL: padding, shows nothing.
void CtlNul(ScreenModel&, const ScreenSequence&) {}
const Function ctl_nul(Kind::kControl, 0x00, CtlNul);

// BEL: counted; the renderer may sound it.
void CtlBel(ScreenModel& s, const ScreenSequence&) {
  s.Bell();
}
const Function ctl_bel(Kind::kControl, 0x07, CtlBel);

// BS: one column left, stopping at column 1; nothing is erased.
void CtlBs(ScreenModel& s, const ScreenSequence&) {
  s.frame().Backspace();
}
const Function ctl_bs(Kind::kControl, 0x08, CtlBs);

// HT: to the next tab stop.
void CtlHt(ScreenModel& s, const ScreenSequence&) {
  s.frame().Tab();
}
const Function ctl_ht(Kind::kControl, 0x09, CtlHt);

// LF: one row down in the same column, scrolling at row 25.
void CtlLf(ScreenModel& s, const ScreenSequence&) {
  s.frame().LineFeed();
}
const Function ctl_lf(Kind::kControl, 0x0A, CtlLf);

// CR: to column 1.
void CtlCr(ScreenModel& s, const ScreenSequence&) {
  s.frame().CarriageReturn();
}
const Function ctl_cr(Kind::kControl, 0x0D, CtlCr);

// --- ESC sequences --------------------------------------------------------

// ESC 7: save the cursor position (as CSI s).
void EscSaveCursor(ScreenModel& s, const ScreenSequence&) {
  s.frame().SaveCursor();
}
const Function esc_7(Kind::kEscape, '7', EscSaveCursor);

// ESC 8: restore the saved cursor position (as CSI u).
void EscRestoreCursor(ScreenModel& s, const ScreenSequence&) {
  s.frame().RestoreCursor();
}
const Function esc_8(Kind::kEscape, '8', EscRestoreCursor);

// --- CSI sequences --------------------------------------------------------

// CUU: cursor up n rows (default 1), stopping at the top.
void CsiCuu(ScreenModel& s, const ScreenSequence& q) {
  s.frame().MoveBy(0, -q.Param(0, 1));
}
const Function csi_cuu(Kind::kCsi, 'A', CsiCuu);

// CUD: cursor down n rows, stopping at the bottom (no scrolling).
void CsiCud(ScreenModel& s, const ScreenSequence& q) {
  s.frame().MoveBy(0, q.Param(0, 1));
}
const Function csi_cud(Kind::kCsi, 'B', CsiCud);

// CUF: cursor right n columns, stopping at column 80.
void CsiCuf(ScreenModel& s, const ScreenSequence& q) {
  s.frame().MoveBy(q.Param(0, 1), 0);
}
const Function csi_cuf(Kind::kCsi, 'C', CsiCuf);

// CUB: cursor left n columns, stopping at column 1.
void CsiCub(ScreenModel& s, const ScreenSequence& q) {
  s.frame().MoveBy(-q.Param(0, 1), 0);
}
const Function csi_cub(Kind::kCsi, 'D', CsiCub);

// CUP: cursor to row;column, 1-based, defaults 1, clamped to the screen.
void CsiCup(ScreenModel& s, const ScreenSequence& q) {
  s.frame().MoveTo(q.Param(1, 1) - 1, q.Param(0, 1) - 1);
}
const Function csi_cup(Kind::kCsi, 'H', CsiCup);
// HVP: the same as CUP.
const Function csi_hvp(Kind::kCsi, 'f', CsiCup);

// ED: 0 erases from the cursor down, 1 from the top to the cursor, 2 clears
// the whole screen and homes the cursor.
void CsiEd(ScreenModel& s, const ScreenSequence& q) {
  ScreenFrame& f = s.frame();
  switch (q.Raw(0)) {
    case 0:
      f.EraseInLine(f.col(), ScreenFrame::kCols - 1);
      f.EraseRows(f.row() + 1, ScreenFrame::kRows - 1);
      break;
    case 1:
      f.EraseRows(0, f.row() - 1);
      f.EraseInLine(0, f.col());
      break;
    case 2:
      f.ClearAll();
      break;
  }
}
const Function csi_ed(Kind::kCsi, 'J', CsiEd);

// EL: 0 erases from the cursor to the end of the row, 1 from column 1 to the
// cursor, 2 the whole row; the cursor stays.
void CsiEl(ScreenModel& s, const ScreenSequence& q) {
  ScreenFrame& f = s.frame();
  switch (q.Raw(0)) {
    case 0:
      f.EraseInLine(f.col(), ScreenFrame::kCols - 1);
      break;
    case 1:
      f.EraseInLine(0, f.col());
      break;
    case 2:
      f.EraseInLine(0, ScreenFrame::kCols - 1);
      break;
  }
}
const Function csi_el(Kind::kCsi, 'K', CsiEl);

// One SGR parameter: 0 reset, 1 bright, 5 blink, 7 reverse, 8 concealed,
// 22/25/27/28 turn those off, 30-37/40-47 colours, 39/49 default colours.
void ApplySgr(Pen& pen, int p) {
  Attr& a = pen.colours;
  if (p >= 30 && p <= 37) {
    a.fg = static_cast<uint8_t>(p - 30);
  } else if (p >= 40 && p <= 47) {
    a.bg = static_cast<uint8_t>(p - 40);
  } else {
    switch (p) {
      case 0:
        pen = Pen{};
        break;
      case 1:
        a.bright = true;
        break;
      case 5:
        a.blink = true;
        break;
      case 7:
        pen.reverse = true;
        break;
      case 8:
        pen.concealed = true;
        break;
      case 22:
        a.bright = false;
        break;
      case 25:
        a.blink = false;
        break;
      case 27:
        pen.reverse = false;
        break;
      case 28:
        pen.concealed = false;
        break;
      case 39:
        a.fg = Attr{}.fg;
        break;
      case 49:
        a.bg = Attr{}.bg;
        break;
    }
  }
}

// SGR: each parameter in turn; none at all means 0.
void CsiSgr(ScreenModel& s, const ScreenSequence& q) {
  Pen& pen = s.frame().pen();
  if (q.count == 0) ApplySgr(pen, 0);
  for (int i = 0; i < q.count; ++i) ApplySgr(pen, q.params[i]);
}
const Function csi_sgr(Kind::kCsi, 'm', CsiSgr);

// DSR: 6 queues the cursor-position report ESC[row;colR for the host.
void CsiDsr(ScreenModel& s, const ScreenSequence& q) {
  if (q.Raw(0) != 6) return;
  char reply[24];
  int n = std::snprintf(reply, sizeof reply, "\x1b[%d;%dR", s.CursorRow(), s.CursorCol());
  s.Reply(std::string_view(reply, n));
}
const Function csi_dsr(Kind::kCsi, 'n', CsiDsr);

// SCP: save the cursor position.
void CsiScp(ScreenModel& s, const ScreenSequence&) {
  s.frame().SaveCursor();
}
const Function csi_scp(Kind::kCsi, 's', CsiScp);

// RCP: restore the saved cursor position.
void CsiRcp(ScreenModel& s, const ScreenSequence&) {
  s.frame().RestoreCursor();
}
const Function csi_rcp(Kind::kCsi, 'u', CsiRcp);

// SM/RM with '=' or '?' and 7: line wrap at column 80 on (h) or off (l).
void SetModes(ScreenModel& s, const ScreenSequence& q, bool on) {
  if (q.marker != '=' && q.marker != '?') return;
  for (int i = 0; i < q.count; ++i)
    if (q.params[i] == 7) s.frame().SetWrap(on);
}
void CsiSm(ScreenModel& s, const ScreenSequence& q) {
  SetModes(s, q, true);
}
void CsiRm(ScreenModel& s, const ScreenSequence& q) {
  SetModes(s, q, false);
}
const Function csi_sm(Kind::kCsi, 'h', CsiSm, true);
const Function csi_rm(Kind::kCsi, 'l', CsiRm, true);

}  // namespace

// Controls without a function of their own show their CP437 glyph, as the
// DOS console does.
void DispatchControl(ScreenModel& screen, uint8_t byte) {
  const Entry& e = Registry().control[byte & 0x1F];
  if (e.handler) {
    e.handler(screen, ScreenSequence{});
  } else {
    screen.frame().Print(byte);
  }
}

void DispatchEscape(ScreenModel& screen, const ScreenSequence& seq) {
  if (seq.intermediate) return;
  const Entry& e = Registry().escape[seq.final & 0x7F];
  if (e.handler) e.handler(screen, seq);
}

void DispatchCsi(ScreenModel& screen, const ScreenSequence& seq) {
  if (seq.intermediate) return;
  const Entry& e = Registry().csi[seq.final & 0x7F];
  if (!e.handler || (seq.marker && !e.takes_marker)) return;
  e.handler(screen, seq);
}

}  // namespace qv
