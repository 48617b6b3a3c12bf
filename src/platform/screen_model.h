#pragma once
// The screen as the player sees it: host bytes go through the parser and the
// dispatcher into the frame. Both consoles own one; tests read it.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen_frame.h"
#include "platform/screen_parser.h"

namespace qv {

class ScreenModel {
 public:
  void Write(std::string_view bytes) {
    for (char c : bytes) Feed(static_cast<uint8_t>(c));
  }
  // Program text: a CR goes before every LF.
  void WriteText(std::string_view text) {
    for (char c : text) {
      if (c == '\n') Feed('\r');
      Feed(static_cast<uint8_t>(c));
    }
  }
  void Feed(uint8_t byte);
  // Clears the screen, the pen, any partial sequence and pending replies.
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

  // The whole screen and the cursor, for SaveScreen/RestoreScreen.
  struct Snapshot {
    ScreenFrame::Grid grid;
    int col = 0, row = 0;
  };
  Snapshot Save() const { return {frame_.grid(), frame_.col(), frame_.row()}; }
  void Restore(const Snapshot& s) {
    frame_.SetGrid(s.grid);
    frame_.MoveTo(s.col, s.row);
  }

  // Bytes owed to the host (cursor-position reports), taken once.
  void Reply(std::string_view bytes);
  std::string TakeHostReplies();

  // BEL bytes received so far.
  void Bell() { ++bells_; }
  int bells() const { return bells_; }

 private:
  static constexpr size_t kMaxReplies = 4096;

  ScreenParser parser_;
  ScreenFrame frame_;
  std::string replies_;
  int bells_ = 0;
};

// Row cells as CP437 text without trailing blanks.
std::string TrimmedText(const std::array<Cell, ScreenFrame::kCols>& row);

}  // namespace qv
