#include "platform/model_console.h"

namespace qv {

void ModelConsole::MoveCursor(int col, int row) {
  model_.PlaceCursor(col - 1, row - 1);
}

void ModelConsole::ClrEol() {
  model_.ProgramTurn();
  ScreenFrame& f = model_.frame();
  f.EraseInLine(f.col(), ScreenFrame::kCols - 1);
}

void ModelConsole::ClrScr() {
  model_.ClearScreen();
}

std::unique_ptr<ScreenImage> ModelConsole::SaveScreen() {
  return std::make_unique<ModelImage>(model_.Save());
}

void ModelConsole::RestoreScreen(const ScreenImage& image) {
  if (auto* m = dynamic_cast<const ModelImage*>(&image)) model_.Restore(m->snapshot);
}

// Each row from its first column, its escape sequences interpreted; a row
// is not expected to wrap.
void ModelConsole::ShowView(const std::vector<std::string>& rows) {
  view_.Reset();
  for (size_t r = 0; r < rows.size() && r < ScreenFrame::kRows; ++r) {
    view_.frame().MoveTo(0, static_cast<int>(r));
    view_.WriteText(rows[r]);
  }
  viewing_ = true;
}

}  // namespace qv
