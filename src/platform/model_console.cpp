#include "platform/model_console.h"

namespace qv {

void ModelConsole::ClrEol() {
  ScreenFrame& f = model_.frame();
  f.EraseInLine(f.col(), ScreenFrame::kCols - 1);
}

std::unique_ptr<ScreenImage> ModelConsole::SaveScreen() {
  return std::make_unique<ModelImage>(model_.Save());
}

void ModelConsole::RestoreScreen(const ScreenImage& image) {
  if (auto* m = dynamic_cast<const ModelImage*>(&image)) model_.Restore(m->snapshot);
}

}  // namespace qv
