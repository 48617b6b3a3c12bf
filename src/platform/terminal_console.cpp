#include "platform/terminal_console.h"

#include "platform/termination.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/headless_console.h"
#include "platform/key_decode.h"

namespace qv {

struct TerminalConsole::Screen {
  SCREEN* screen;
};

namespace {

constexpr int kEscDelayMs = 25;

// What the signal handler needs to give the terminal back, prepared while
// the terminal is taken over so that the handler only calls write() and
// tcsetattr().
struct Restore {
  volatile sig_atomic_t armed = 0;
  int out_fd = -1;
  int in_fd = -1;
  termios saved{};
  char reset[256] = {};
  size_t reset_len = 0;
};
Restore restore;
TerminalConsole* open_console = nullptr;

void AppendCap(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return;
  size_t n = std::strlen(s);
  if (restore.reset_len + n >= sizeof restore.reset) return;
  std::memcpy(restore.reset + restore.reset_len, s, n);
  restore.reset_len += n;
}

void RestoreTerminalNow() {
  if (restore.armed) {
    restore.armed = 0;
    ssize_t ignored = write(restore.out_fd, restore.reset, restore.reset_len);
    (void)ignored;
    tcsetattr(restore.in_fd, TCSAFLUSH, &restore.saved);
  }
}

extern "C" void RestoreOnSignal(int sig) {
  RestoreTerminalNow();
  signal(sig, SIG_DFL);
  raise(sig);
}

// SIGINT and SIGQUIT end the program at once; SIGTERM and SIGHUP go through
// the saving exit (termination.h) and give the terminal back only when a
// second one ends the program.
void InstallSignalHandlers() {
  struct sigaction sa {};
  sa.sa_handler = RestoreOnSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGQUIT}) sigaction(sig, &sa, nullptr);
  SetSignalRestore(RestoreTerminalNow);
  InstallTerminationHandlers();
}

void CloseAtExit() {
  if (open_console) open_console->Close();
}

bool LocaleIsUtf8() {
  const char* cs = nl_langinfo(CODESET);
  return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

// Without a UTF-8 locale: the glyphs that ASCII can suggest.
char AsciiFor(uint8_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<char>(ch);
  if (ch == 0xB3 || ch == 0xBA) return '|';
  if (ch == 0xC4 || ch == 0xCD) return '-';
  if (ch >= 0xB4 && ch <= 0xDA) return '+';
  if ((ch >= 0xB0 && ch <= 0xB2) || (ch >= 0xDB && ch <= 0xDF)) return '#';
  return ch == 0 || ch == 0xFF ? ' ' : '?';
}

// The terminal ncurses has just set up can place the cursor: a "dumb" or a
// printing terminal would show the whole screen on one line.
bool CanPlaceCursor() {
  const char* cup = tigetstr(const_cast<char*>("cup"));
  return cup != nullptr && cup != reinterpret_cast<char*>(-1) &&
         tigetflag(const_cast<char*>("hc")) <= 0;
}

std::string TermName(const char* term) {
  const char* name = term ? term : std::getenv("TERM");
  return name && *name ? name : "(none: TERM is not set)";
}

// Drawn on the first row while the scroll-back view is shown.
constexpr const char kViewMarker[] = " SCROLL-BACK - End returns to the live screen ";

}  // namespace

std::unique_ptr<TerminalConsole> TerminalConsole::Open(const TerminalOptions& options,
                                                       std::string* why) {
  if (open_console) return nullptr;  // ncurses drives one terminal at a time
  std::unique_ptr<TerminalConsole> console(new TerminalConsole);
  if (!console->Start(options, why)) return nullptr;
  return console;
}

namespace {

// Sequences that terminals send whatever their terminfo entry says: tmux and
// screen send "ESC [ 1 ~" and "ESC [ 4 ~" for Home and End under any TERM,
// rxvt "ESC [ 7 ~" and "ESC [ 8 ~", xterm in either cursor-key mode
// "ESC [ H" or "ESC O H". Each is bound only where the entry leaves it free.
void DefineCommonKeySequences() {
  static const struct {
    const char* sequence;
    int key;
  } kSequences[] = {
      {"\033[1~", KEY_HOME}, {"\033[7~", KEY_HOME}, {"\033[H", KEY_HOME},   {"\033OH", KEY_HOME},
      {"\033[4~", KEY_END},  {"\033[8~", KEY_END},  {"\033[F", KEY_END},    {"\033OF", KEY_END},
      {"\033[2~", KEY_IC},   {"\033[3~", KEY_DC},   {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE},
  };
  for (const auto& s : kSequences)
    if (key_defined(s.sequence) == 0) define_key(s.sequence, s.key);
}

}  // namespace

bool TerminalConsole::Start(const TerminalOptions& options, std::string* why) {
  std::setlocale(LC_CTYPE, "");
  if (!LocaleIsUtf8()) std::setlocale(LC_CTYPE, "C.UTF-8");
  utf8_ = LocaleIsUtf8();

  int in_fd = fileno(options.in), out_fd = fileno(options.out);
  termios saved{};
  bool have_saved = tcgetattr(in_fd, &saved) == 0;

  SCREEN* s = newterm(options.term, options.out, options.in);
  if (!s) {
    if (why) *why = "the terminal type " + TermName(options.term) + " is not known here";
    return false;
  }
  if (!CanPlaceCursor()) {
    endwin();
    delscreen(s);
    if (why)
      *why = "the terminal type " + TermName(options.term) +
             " cannot place the cursor; run quorvane in one that can (such as xterm or vt100)";
    return false;
  }
  screen_ = new Screen{s};
  open_ = true;
  open_console = this;
  input_fd_ = in_fd;

  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  DefineCommonKeySequences();
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  set_escdelay(kEscDelayMs);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  curs_set(1);
  SetUpColours();
  erase();

  if (have_saved && options.handle_signals) {
    restore.out_fd = out_fd;
    restore.in_fd = in_fd;
    restore.saved = saved;
    restore.reset_len = 0;
    for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) AppendCap(cap);
    restore.armed = 1;
    handle_signals_ = true;
    InstallSignalHandlers();
  }
  out_ = options.out;
  static bool registered = false;
  if (!registered) registered = std::atexit(CloseAtExit) == 0;
  Flush();
  return true;
}

void TerminalConsole::SetUpColours() {
  bool colours = has_colors();
  if (colours) start_color();
  colour_mode_ = ChooseColourMode(colours, COLORS, COLOR_PAIRS);
  if (colour_mode_ != ColourMode::kNone) assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  for (int p = 1; p < PairCount(colour_mode_); ++p) {
    int fg, bg;
    PairColours(p, colour_mode_, &fg, &bg);
    init_pair(static_cast<short>(p), static_cast<short>(fg), static_cast<short>(bg));
  }
}

TerminalConsole::~TerminalConsole() {
  Close();
}

void TerminalConsole::Close() {
  if (!open_) return;
  open_ = false;
  restore.armed = 0;
  Flush();
  endwin();
  WriteScreenText();
  delscreen(screen_->screen);
  delete screen_;
  screen_ = nullptr;
  if (open_console == this) open_console = nullptr;
  input_fd_ = -1;
}

void TerminalConsole::Suspend() {
  if (!open_ || suspended_) return;
  Flush();
  restore.armed = 0;
  endwin();
  suspended_ = true;
  WriteScreenText();
}

// Leaves the screen's text on the terminal once curses has let go of it, so
// the player still sees the last messages.
void TerminalConsole::WriteScreenText() {
  std::string text;
  for (int r = 1; r <= model_.CursorRow(); ++r) text += Cp437ToUtf8(model_.RowTrimmed(r)) + "\n";
  std::fwrite(text.data(), 1, text.size(), out_);
  std::fflush(out_);
}

void TerminalConsole::Resume() {
  if (!open_ || !suspended_) return;
  suspended_ = false;
  reset_prog_mode();
  clearok(stdscr, TRUE);
  restore.armed = handle_signals_ ? 1 : 0;
  Redraw();
}

void TerminalConsole::DrawCell(int col, int row, const Cell& cell) {
  CellStyle style = StyleFor(cell.attr, colour_mode_);
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.blink) attrs |= A_BLINK;
  if (style.reverse) attrs |= A_REVERSE;
  wchar_t text[2] = {static_cast<wchar_t>(' '), 0};
  if (utf8_) {
    text[0] = cell.ch == 0 ? L' ' : static_cast<wchar_t>(Cp437ToUnicode(cell.ch));
  } else {
    text[0] = static_cast<wchar_t>(AsciiFor(cell.ch));
  }
  cchar_t cc;
  setcchar(&cc, text, attrs, static_cast<short>(style.pair), nullptr);
  mvadd_wch(row, col, &cc);
}

// A line of the program's own in reverse video: the narrow terminal's notice,
// the scroll-back view's marker.
void TerminalConsole::DrawNote(int row, int col, const std::string& text) {
  const int room = COLS - col;
  if (room <= 0 || row < 0 || row >= LINES) return;
  attr_set(A_REVERSE, 0, nullptr);
  mvaddnstr(row, col, text.c_str(), std::min(room, static_cast<int>(text.size())));
  attr_set(A_NORMAL, 0, nullptr);
}

// Draws every cell that differs from what the terminal shows, then the cursor.
// A terminal of fewer than 25 rows shows the bottom rows of the screen (where
// the text scrolls and the bottom line is), or from the cursor's row down when
// the cursor is above them; the scroll-back view is shown from its top,
// marked as such. Narrower than 80 columns, the last row says so.
void TerminalConsole::Flush() {
  if (!open_ || suspended_) return;
  const auto began = std::chrono::steady_clock::now();
  const ScreenFrame& f = shown().frame();
  const int cols = std::min(COLS, ScreenFrame::kCols);
  const bool narrow = COLS < ScreenFrame::kCols && LINES > 1;
  const int rows = std::clamp(LINES - (narrow ? 1 : 0), 1, ScreenFrame::kRows);
  const int top = viewing_ ? 0 : std::min(ScreenFrame::kRows - rows, f.row());
  for (int r = 0; r < rows; ++r) {
    const auto& row = f.grid()[top + r];
    for (int c = 0; c < cols; ++c) {
      if (drawn_valid_ && drawn_[r][c] == row[c]) continue;
      DrawCell(c, r, row[c]);
      drawn_[r][c] = row[c];
    }
  }
  drawn_valid_ = true;
  if (viewing_) {
    const int len = static_cast<int>(sizeof kViewMarker) - 1;
    const int at = std::max(0, cols - len);
    DrawNote(0, at, kViewMarker);
    // Drawn again, and from the view, once the marker is gone.
    for (int c = at; c < cols; ++c) drawn_[0][c] = Cell{0, Attr{0xFF, 0xFF, false, false}};
  }
  if (narrow) {
    std::string note = "Only " + std::to_string(COLS) +
                       " of the screen's 80 columns are shown: " + "widen the terminal";
    note.resize(std::max(COLS - 1, 0), ' ');
    DrawNote(LINES - 1, 0, note);
  }
  curs_set(viewing_ ? 0 : 1);
  move(f.row() - top, std::min(f.col(), std::max(cols - 1, 0)));
  if (model_.bells() != bells_rung_) {
    bells_rung_ = model_.bells();
    beep();
  }
  refresh();
  drawing_ns_ +=
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - began)
          .count();
}

// After a resize: the terminal is blank, so everything is drawn again.
void TerminalConsole::Redraw() {
  erase();
  drawn_valid_ = false;
  Flush();
}

// Bytes come from wgetch() one at a time and are decoded here, not by
// get_wch(): ncurses' own decoding waits for good after a byte that is not
// UTF-8 and then reports the next function key as an error.
void TerminalConsole::ReadKeys(bool blocking) {
  if (!open_ || suspended_ || input_fd_ < 0) return;
  for (;;) {
    if (blocking && TerminationRequested()) return;
    // The rest of a character begun comes at once from a terminal; a lead
    // byte left alone is dropped after the ESC delay.
    int wait = utf8_keys_.pending() ? kEscDelayMs : blocking ? -1 : 0;
    timeout(wait);
    errno = 0;
    int c = wgetch(stdscr);
    if (c != ERR) {
      Take(c);
      if (blocking && !keys_.empty()) return;
      continue;
    }
    if (utf8_keys_.pending()) {
      utf8_keys_.Abandon();
      continue;
    }
    if (!blocking) {
      if (InputEnded()) EndInput();
      return;
    }
    // A blocking read that failed: the end only when the terminal says so;
    // otherwise (a signal, a spurious error) it waits again.
    if (errno != EINTR && InputEnded()) {
      EndInput();
      return;
    }
    if (!keys_.empty()) return;
  }
}

// After a key-less read: a descriptor that polls readable although ncurses
// finds nothing in it, twice, has reached its end.
bool TerminalConsole::InputEnded() {
  pollfd p{input_fd_, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  timeout(0);
  int c = wgetch(stdscr);
  if (c == ERR) return true;
  Take(c);
  return false;
}

// One result of wgetch(): a byte of a character or a function key into the
// queue; a resize redraws.
void TerminalConsole::Take(int c) {
  if (c == KEY_RESIZE) {
    Redraw();
    return;
  }
  int value;
  bool function = c >= KEY_MIN;
  if (function) {
    utf8_keys_.Abandon();  // a character broken off by a function key
    value = c;
  } else if (!utf8_) {
    value = c & 0xFF;  // a terminal without UTF-8: its bytes as Latin-1
  } else {
    value = utf8_keys_.Feed(static_cast<uint8_t>(c));
    if (value < 0) return;
  }
  KeyCodes k = DecodeCursesKey(value, function);
  for (int i = 0; i < k.count; ++i) keys_.push_back(k.code[i]);
}

// The terminal is gone: ReadKey gives ESC from now on and the descriptor is
// no longer polled.
void TerminalConsole::EndInput() {
  input_fd_ = -1;
}

// Asks ncurses every time the queue is empty, so a key that ncurses has
// already read from the terminal is never left waiting behind a poll().
bool TerminalConsole::KeyPressed() {
  if (keys_.empty()) ReadKeys(false);
  return !keys_.empty();
}

int TerminalConsole::ReadKey() {
  if (keys_.empty()) ReadKeys(true);
  if (keys_.empty()) return key::kEsc;  // the terminal is gone
  int k = keys_.front();
  keys_.pop_front();
  return k;
}

}  // namespace qv
