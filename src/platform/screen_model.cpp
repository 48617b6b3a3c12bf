#include "platform/screen_model.h"

#include "platform/screen_dispatch.h"

namespace qv {

void ScreenModel::Feed(uint8_t byte) {
  switch (parser_.Feed(byte)) {
    case ScreenParser::Action::kNone:
      break;
    case ScreenParser::Action::kPrint:
      frame_.Print(byte);
      break;
    case ScreenParser::Action::kControl:
      DispatchControl(*this, byte);
      break;
    case ScreenParser::Action::kEscape:
      DispatchEscape(*this, parser_.sequence());
      break;
    case ScreenParser::Action::kCsi:
      DispatchCsi(*this, parser_.sequence());
      break;
  }
}

void ScreenModel::Reset() {
  parser_.Reset();
  frame_.Reset();
  replies_.clear();
  bells_ = 0;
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
