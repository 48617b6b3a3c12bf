#include "platform/screen_model.h"

#include <algorithm>

#include "platform/screen_dispatch.h"

namespace qv {

namespace {

// CSI finals that leave the cursor where it is: colours, erasing in the
// line, the cursor-position report.
bool KeepsCursor(uint8_t final) {
  return final == 'm' || final == 'K' || final == 'n';
}

// Whole SGR sequences and nothing else.
bool OnlyColours(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != 27 || i + 1 >= text.size() || text[i + 1] != '[') return false;
    i += 2;
    while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == ';')) ++i;
    if (i >= text.size() || text[i] != 'm') return false;
    ++i;
  }
  return true;
}

bool RowBlank(const ScreenFrame& f, int row, int from) {
  for (int c = from; c < ScreenFrame::kCols; ++c)
    if (f.cell(c, row).ch != ' ' && f.cell(c, row).ch != 0) return false;
  return true;
}

}  // namespace

void ScreenModel::FeedHost(uint8_t byte) {
  switch (parser_.Feed(byte)) {
    case ScreenParser::Action::kNone:
      break;
    case ScreenParser::Action::kPrint:
      frame_.Print(byte);
      if (frame_.col() == 0) line_start_ = 0;  // wrapped onto the next row
      break;
    case ScreenParser::Action::kControl:
      DispatchControl(*this, byte);
      if (byte == '\r' || byte == '\n') {
        line_start_ = frame_.col();
        line_positioned_ = false;
      }
      break;
    case ScreenParser::Action::kEscape:
      DispatchEscape(*this, parser_.sequence());
      line_start_ = frame_.col();
      line_positioned_ = true;
      break;
    case ScreenParser::Action::kCsi:
      DispatchCsi(*this, parser_.sequence());
      if (!KeepsCursor(parser_.sequence().final)) {
        line_start_ = frame_.col();
        line_positioned_ = true;
      }
      break;
  }
}

// A host byte while the program wrote last, a moved line waits for the
// host's next glyph, or the bottom line is to give way.
void ScreenModel::FeedIrregular(uint8_t byte) {
  if (program_turn_) Resume();
  if (bottom_yields_ && frame_.row() == kBottom) YieldBottomRow();
  if (!reflow_pending_) {
    FeedHost(byte);
  } else {
    // What the host sends before its next glyph: colours go to its pen; a
    // blank lengthens its line where it stands (a prompt's last blank need
    // not move it); the end of its line ends the program's too; erasing the
    // rest of its line has nothing left to erase; a cursor it places itself
    // is its own.
    ScreenParser probe = parser_;
    const ScreenParser::Action a = probe.Feed(byte);
    const uint8_t final = probe.sequence().final;
    switch (a) {
      case ScreenParser::Action::kNone:
        break;
      case ScreenParser::Action::kPrint:
        if (byte == ' ' && host_line_.col < ScreenFrame::kCols - 1) {
          host_line_.cells[host_line_.col++] = Cell{' ', frame_.pen().CellAttr()};
          parser_ = probe;
          UpdateIrregular();
          return;
        }
        Reflow();
        break;
      case ScreenParser::Action::kControl:
        if (byte == '\r') {
          reflow_pending_ = false;
          if (in_bottom_line_) LeaveBottomLine();
        } else if (byte == '\n') {
          reflow_pending_ = false;
          if (in_bottom_line_) LeaveBottomLine();
          frame_.MoveTo(host_line_.col, frame_.row());
        } else if (byte != 0 && byte != 7) {
          Reflow();
        }
        break;
      case ScreenParser::Action::kEscape:
        reflow_pending_ = false;
        BottomLineLeftBehind();
        break;
      case ScreenParser::Action::kCsi:
        if (final == 'K') {
          parser_ = probe;
          UpdateIrregular();
          return;
        }
        if (!KeepsCursor(final)) {
          reflow_pending_ = false;
          BottomLineLeftBehind();
        }
        break;
    }
    FeedHost(byte);
  }
  if (bottom_yields_ && frame_.row() == kBottom) YieldBottomRow();
  UpdateIrregular();
}

// Colours alone change only the program's pen: the host keeps its line.
void ScreenModel::WriteText(std::string_view text) {
  if (text.empty()) return;
  if (!program_turn_ && OnlyColours(text)) {
    std::swap(frame_.pen(), program_pen_);
    for (char c : text) FeedProgram(static_cast<uint8_t>(c));
    std::swap(frame_.pen(), program_pen_);
    return;
  }
  ProgramTurn();
  size_t i = 0;
  while (i < text.size()) {
    // Text between controls goes straight to the frame while no sequence is
    // open and the bottom line keeps its place.
    if (!bottom_yields_ && program_parser_.InGround()) {
      size_t end = i;
      while (end < text.size() && static_cast<uint8_t>(text[end]) >= 0x20) ++end;
      if (end > i) {
        frame_.PrintRun(text.substr(i, end - i));
        i = end;
        continue;
      }
    }
    const char c = text[i++];
    if (c == '\n') FeedProgram('\r');
    FeedProgram(static_cast<uint8_t>(c));
  }
}

void ScreenModel::FeedProgram(uint8_t byte) {
  if (bottom_yields_ && frame_.row() == kBottom) YieldBottomRow();
  switch (program_parser_.Feed(byte)) {
    case ScreenParser::Action::kNone:
      break;
    case ScreenParser::Action::kPrint:
      frame_.Print(byte);
      break;
    case ScreenParser::Action::kControl:
      if (byte == '\n' && in_bottom_line_ && frame_.row() == kBottom) {
        // The line feed ends what was written in the bottom line; the text
        // goes on from where it stood, on a new line unless it is on one.
        LeaveBottomLine();
        if (frame_.col() == 0 && RowBlank(frame_, frame_.row(), 0)) break;
        frame_.CarriageReturn();
      }
      DispatchControl(*this, byte);
      break;
    case ScreenParser::Action::kEscape:
      DispatchEscape(*this, program_parser_.sequence());
      break;
    case ScreenParser::Action::kCsi:
      DispatchCsi(*this, program_parser_.sequence());
      break;
  }
  if (bottom_yields_ && frame_.row() == kBottom) YieldBottomRow();
}

// The host's line is set aside as it stands, unless the host never went on
// with it since the program last wrote.
void ScreenModel::TakeOver() {
  const bool same_line = reflow_pending_;
  reflow_pending_ = false;
  program_turn_ = true;
  host_pen_ = frame_.pen();
  frame_.pen() = program_pen_;
  if (!same_line) {
    HostLine& h = host_line_;
    h.col = h.shown = frame_.col();
    h.row = frame_.row();
    h.scrolls = frame_.scrolls();
    h.start = std::min(line_start_, h.col);
    h.positioned = line_positioned_;
    h.cells = frame_.grid()[h.row];
  }
  UpdateIrregular();
}

// The host goes on: with its pen, and where it left off if the program put
// the cursor back there; a host that places its cursor itself finds it
// where it left it. Otherwise its line moves below the program's text at
// its next glyph.
void ScreenModel::Resume() {
  program_turn_ = false;
  program_pen_ = frame_.pen();
  frame_.pen() = host_pen_;
  const HostLine& h = host_line_;
  const int row = h.Row(frame_);
  if (frame_.col() == h.col && frame_.row() == row) {
    BottomLineLeftBehind();
    return;
  }
  if (h.positioned) {
    if (row >= 0) frame_.MoveTo(h.col, row);
    BottomLineLeftBehind();
    return;
  }
  reflow_pending_ = true;
}

// The host's line on a row of its own after the program's text: what it had
// shown of it moves there (it stays where it was when the program wrote on
// that row after it), and the cursor goes to the column the host reached.
void ScreenModel::Reflow() {
  reflow_pending_ = false;
  if (in_bottom_line_) LeaveBottomLine();
  const HostLine& h = host_line_;
  if (frame_.col() != 0 || !RowBlank(frame_, frame_.row(), 0)) {
    frame_.CarriageReturn();
    frame_.LineFeed();
    if (bottom_yields_ && frame_.row() == kBottom) YieldBottomRow();
  }
  const int here = frame_.row();
  if (h.col > h.start) {
    const int old = h.Row(frame_);
    if (old >= 0 && old != here && HostLineStillShown(true)) {
      for (int c = h.start; c < h.shown; ++c) frame_.SetCell(c, old, Cell{});
    }
    for (int c = h.start; c < h.col; ++c) frame_.SetCell(c, here, h.cells[c]);
  }
  frame_.MoveTo(h.col, here);
}

// The host's line still stands on its row as it was set aside (and, with
// nothing_after, nothing follows it there).
bool ScreenModel::HostLineStillShown(bool nothing_after) const {
  const HostLine& h = host_line_;
  const int row = h.Row(frame_);
  if (row < 0) return false;
  for (int c = h.start; c < h.shown; ++c)
    if (!(frame_.cell(c, row) == h.cells[c])) return false;
  return !nothing_after || RowBlank(frame_, row, h.shown);
}

void ScreenModel::BeginStatusLine() {
  bottom_yields_ = false;
  const bool host_last = !program_turn_ && !reflow_pending_;
  const HostLine& h = host_line_;
  const bool host_on_bottom =
      host_last ? frame_.row() == kBottom
                : h.col > h.start && h.Row(frame_) == kBottom && HostLineStillShown(false);
  if (host_on_bottom) {
    frame_.ScrollUp();
    for (int c = 0; c < ScreenFrame::kCols; ++c) frame_.SetCell(c, kBottom, Cell{});
    frame_.MoveTo(frame_.col(), frame_.row() - 1);
  }
  status_for_host_ = host_last;
  status_col_ = frame_.col();
  status_row_ = frame_.row();
  // Drawn again from the bottom line, it keeps where the text stood.
  if (host_last) in_bottom_line_ = false;
  if (!in_bottom_line_) flow_ = {status_col_, status_row_, frame_.scrolls()};
  ProgramTurn();
}

void ScreenModel::EndStatusLine() {
  if (!status_for_host_) {
    in_bottom_line_ = frame_.row() == kBottom;
    return;
  }
  status_for_host_ = false;
  frame_.MoveTo(status_col_, status_row_);
  program_pen_ = frame_.pen();
  frame_.pen() = host_pen_;
  program_turn_ = false;
  bottom_yields_ = status_row_ != kBottom;
  UpdateIrregular();
}

// The text reached the bottom line drawn out of its way: the line goes.
void ScreenModel::YieldBottomRow() {
  bottom_yields_ = false;
  for (int c = 0; c < ScreenFrame::kCols; ++c) frame_.SetCell(c, kBottom, Cell{});
  UpdateIrregular();
}

// From the bottom line back to where the text stood before it was drawn,
// or, when anything stands after that place now (the program drew there,
// the host's line is below it), to row 25; the bottom line gives way when
// the text reaches row 25.
void ScreenModel::LeaveBottomLine() {
  in_bottom_line_ = false;
  bottom_yields_ = true;
  const int row = FlowRow();
  bool clear = row >= 0 && (row == kBottom || RowBlank(frame_, row, flow_.col));
  for (int r = row + 1; clear && r < kBottom; ++r) clear = RowBlank(frame_, r, 0);
  if (clear) {
    frame_.MoveTo(flow_.col, row);
  } else {
    frame_.MoveTo(0, kBottom);
  }
  if (frame_.row() == kBottom) YieldBottomRow();
  UpdateIrregular();
}

// The host writes where it placed its cursor: the bottom line stays until
// the text reaches it.
void ScreenModel::BottomLineLeftBehind() {
  if (!in_bottom_line_) return;
  in_bottom_line_ = false;
  bottom_yields_ = true;
  UpdateIrregular();
}

void ScreenModel::PlaceCursor(int col, int row) {
  ProgramTurn();
  frame_.MoveTo(col, row);
  if (frame_.row() != kBottom) in_bottom_line_ = false;
}

void ScreenModel::ClearScreen() {
  ProgramTurn();
  frame_.ClearAll();
  in_bottom_line_ = false;
}

ScreenModel::Snapshot ScreenModel::Save() const {
  return {frame_.grid(), frame_.col(), frame_.row(), in_bottom_line_, flow_.col, FlowRow()};
}

void ScreenModel::Restore(const Snapshot& s) {
  ProgramTurn();
  frame_.SetGrid(s.grid);
  frame_.MoveTo(s.col, s.row);
  in_bottom_line_ = s.in_bottom_line;
  flow_ = {s.flow_col, s.flow_row, frame_.scrolls()};
}

void ScreenModel::Reset() {
  parser_.Reset();
  program_parser_.Reset();
  frame_.Reset();
  host_pen_ = program_pen_ = Pen{};
  replies_.clear();
  bells_ = 0;
  line_start_ = 0;
  line_positioned_ = false;
  program_turn_ = reflow_pending_ = bottom_yields_ = status_for_host_ = in_bottom_line_ = false;
  UpdateIrregular();
}

std::string ScreenModel::RowText(int row) const {
  std::string text(ScreenFrame::kCols, ' ');
  for (int c = 0; c < ScreenFrame::kCols; ++c)
    text[c] = static_cast<char>(frame_.cell(c, row - 1).ch);
  return text;
}

std::string TrimmedText(const std::array<Cell, ScreenFrame::kCols>& row) {
  int end = ScreenFrame::kCols;
  while (end > 0 && row[end - 1].ch == ' ') --end;
  std::string text(end, ' ');
  for (int c = 0; c < end; ++c) text[c] = static_cast<char>(row[c].ch);
  return text;
}

std::string ScreenModel::RowTrimmed(int row) const {
  return TrimmedText(frame_.grid()[row - 1]);
}

std::string ScreenModel::ScreenText() const {
  int last = ScreenFrame::kRows;
  while (last > 0 && RowTrimmed(last).empty()) --last;
  std::string text;
  for (int r = 1; r <= last; ++r) text += RowTrimmed(r) + '\n';
  return text;
}

void ScreenModel::Reply(std::string_view bytes) {
  if (replies_.size() + bytes.size() <= kMaxReplies) replies_.append(bytes);
}

std::string ScreenModel::TakeHostReplies() {
  std::string out;
  out.swap(replies_);
  return out;
}

}  // namespace qv
