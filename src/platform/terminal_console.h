#pragma once
// The console on the player's terminal: the screen model drawn with ncursesw
// (CP437 as Unicode, DOS colours in the terminal's palette, only changed
// cells redrawn at Flush), and the keyboard decoded to PC key codes. The
// host's escape sequences reach the terminal only as the model understood
// them. A terminal of fewer than 25 rows shows the rows around the cursor;
// one narrower than 80 columns says so on its last row.
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include "platform/key_decode.h"
#include "platform/model_console.h"
#include "platform/terminal_style.h"

namespace qv {

struct TerminalOptions {
  const char* term = nullptr;  // terminal type; nullptr: $TERM
  std::FILE* out = stdout;
  std::FILE* in = stdin;
  // Restore the terminal on SIGINT, SIGTERM, SIGHUP and SIGQUIT.
  bool handle_signals = true;
};

class TerminalConsole : public ModelConsole {
 public:
  // Takes over the terminal; nullptr when it cannot be driven, with the
  // reason in *why when the terminal is known but cannot show a screen.
  static std::unique_ptr<TerminalConsole> Open(const TerminalOptions& options = {},
                                               std::string* why = nullptr);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void Flush() override;
  bool KeyPressed() override;
  int ReadKey() override;
  int InputFd() const override { return input_fd_; }
  void Suspend() override;
  void Resume() override;

  // Gives the terminal back (also done by the destructor and at exit).
  void Close();

  // Wall-clock time spent drawing (in Flush) since the console opened, for
  // measurements that set the terminal's own drawing apart.
  int64_t DrawingNs() const { return drawing_ns_; }

 private:
  void WriteScreenText();
  TerminalConsole() = default;
  bool Start(const TerminalOptions& options, std::string* why);
  void SetUpColours();
  // Moves keys from ncurses into the queue: at least one when blocking,
  // otherwise all that ncurses has.
  void ReadKeys(bool blocking);
  void Take(int c);
  bool InputEnded();
  void EndInput();
  void Redraw();
  void DrawCell(int col, int row, const Cell& cell);
  void DrawNote(int row, int col, const std::string& text);

  // What each terminal row shows.
  ScreenFrame::Grid drawn_;
  bool drawn_valid_ = false;
  int64_t drawing_ns_ = 0;
  int bells_rung_ = 0;
  ColourMode colour_mode_ = ColourMode::kNone;
  bool utf8_ = true;
  bool open_ = false;
  bool suspended_ = false;
  bool handle_signals_ = false;
  std::FILE* out_ = nullptr;
  int input_fd_ = -1;
  std::deque<int> keys_;
  Utf8Keys utf8_keys_;
  struct Screen;  // the ncurses SCREEN
  Screen* screen_ = nullptr;
};

}  // namespace qv
