#pragma once
// The screen as the player sees it: host bytes go through the parser and the
// dispatcher into the frame. Both consoles own one; tests read it.
//
// Two writers share the screen: the host (the BBS) and the program. Each has
// its own parser and pen, so neither takes the other's colours or half a
// sequence. The program never lands inside a line the host is still writing:
// when the host goes on after the program wrote, its text resumes on a row of
// its own below the program's, the part of its line already shown moved there
// with it (see Resume). The bottom line is drawn out of the way of the text
// of either (BeginStatusLine).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen_frame.h"
#include "platform/screen_parser.h"

namespace qv {

class ScreenModel {
 public:
  // Host bytes.
  void Write(std::string_view bytes) {
    for (char c : bytes) Feed(static_cast<uint8_t>(c));
  }
  void Feed(uint8_t byte) {
    if (irregular_) {
      FeedIrregular(byte);
      return;
    }
    FeedHost(byte);
  }
  // Program text: a CR goes before every LF.
  void WriteText(std::string_view text);
  // The program is about to move the cursor, erase or draw on the frame.
  void ProgramTurn() {
    if (!program_turn_) TakeOver();
  }
  // The bottom line, drawn between these by the program. When the host wrote
  // last, its cursor and pen are put back at the end, as if nothing had been
  // written, and the bottom line gives way (is erased) the moment the text
  // flows onto it. When the program wrote last, the cursor stays where the
  // program left it on row 25 (the command field) for what it writes there;
  // the next text that flows (a line feed of the program's, the host's next
  // line) goes on where the text stood, and the bottom line gives way to it
  // in the same manner: it is never scrolled up into the text. Either way, a
  // line the host is still writing on row 25 is first scrolled up a row, so
  // that the bottom line never covers it.
  void BeginStatusLine();
  void EndStatusLine();
  // The program places its cursor (0-based); off row 25 it leaves the
  // bottom line behind.
  void PlaceCursor(int col, int row);
  // The program clears the screen.
  void ClearScreen();

  // Clears the screen, the pens, any partial sequence and pending replies.
  void Reset();

  ScreenFrame& frame() { return frame_; }
  const ScreenFrame& frame() const { return frame_; }

  // Text access; columns and rows are 1-based as in the console.
  int CursorCol() const { return frame_.col() + 1; }
  int CursorRow() const { return frame_.row() + 1; }
  std::string RowText(int row) const;     // 80 CP437 bytes
  std::string RowTrimmed(int row) const;  // without trailing blanks
  // Rows 1 to the last non-blank one, trimmed, each followed by '\n'.
  std::string ScreenText() const;
  uint8_t CharAt(int col, int row) const { return frame_.cell(col - 1, row - 1).ch; }
  Attr AttrAt(int col, int row) const { return frame_.cell(col - 1, row - 1).attr; }

  // The whole screen and the cursor, for SaveScreen/RestoreScreen, with
  // where the text goes on when the cursor is in the bottom line.
  struct Snapshot {
    ScreenFrame::Grid grid;
    int col = 0, row = 0;
    bool in_bottom_line = false;
    int flow_col = 0, flow_row = 0;
  };
  Snapshot Save() const;
  void Restore(const Snapshot& s);

  // The pen the host's next text is drawn with.
  const Pen& HostPen() const { return program_turn_ ? host_pen_ : frame_.pen(); }

  // Bytes owed to the host (cursor-position reports), taken once.
  void Reply(std::string_view bytes);
  std::string TakeHostReplies();

  // BEL bytes received so far.
  void Bell() { ++bells_; }
  int bells() const { return bells_; }

 private:
  static constexpr size_t kMaxReplies = 4096;
  static constexpr int kBottom = ScreenFrame::kRows - 1;

  // Where the host's line stood when the program took the screen over.
  struct HostLine {
    int col = 0, row = 0;
    uint32_t scrolls = 0;
    int start = 0;            // first column of the line's text on its row
    int shown = 0;            // where it ended on its row (blanks may lengthen col)
    bool positioned = false;  // the host placed its cursor itself
    std::array<Cell, ScreenFrame::kCols> cells;
    int Row(const ScreenFrame& f) const { return row - static_cast<int>(f.scrolls() - scrolls); }
  };

  void FeedHost(uint8_t byte);
  void FeedIrregular(uint8_t byte);
  void FeedProgram(uint8_t byte);
  void TakeOver();
  void Resume();
  void Reflow();
  bool HostLineStillShown(bool nothing_after) const;
  void YieldBottomRow();
  int FlowRow() const { return flow_.row - static_cast<int>(frame_.scrolls() - flow_.scrolls); }
  void LeaveBottomLine();
  void BottomLineLeftBehind();
  void UpdateIrregular() { irregular_ = program_turn_ || reflow_pending_ || bottom_yields_; }

  ScreenParser parser_;          // the host's
  ScreenParser program_parser_;  // the program's
  ScreenFrame frame_;
  Pen host_pen_, program_pen_;  // whichever is not in the frame
  std::string replies_;
  int bells_ = 0;

  // The host's line: where its text on the cursor's row begins, and whether
  // the host placed the cursor there itself.
  int line_start_ = 0;
  bool line_positioned_ = false;

  bool irregular_ = false;       // one of the three below
  bool program_turn_ = false;    // the program wrote last
  bool reflow_pending_ = false;  // the host went on, but has shown nothing yet
  bool bottom_yields_ = false;   // the bottom line gives way to the text
  HostLine host_line_;

  // BeginStatusLine: the host's cursor, to be put back.
  bool status_for_host_ = false;
  int status_col_ = 0, status_row_ = 0;

  // The cursor is in the bottom line the program drew while it wrote last;
  // flow_ is where the text stood before.
  bool in_bottom_line_ = false;
  struct {
    int col = 0, row = 0;
    uint32_t scrolls = 0;
  } flow_;
};

// Row cells as CP437 text without trailing blanks.
std::string TrimmedText(const std::array<Cell, ScreenFrame::kCols>& row);

}  // namespace qv
