#pragma once
// What every console built on the screen model shares: output, the cursor,
// clearing, saving and restoring the screen, and the host's replies all go to
// the model. Subclasses add the keyboard and, where there is one, drawing.
#include <memory>
#include <string>

#include "platform/console.h"
#include "platform/screen_model.h"

namespace qv {

// A saved copy of the model's screen.
struct ModelImage : ScreenImage {
  explicit ModelImage(ScreenModel::Snapshot s) : snapshot(std::move(s)) {}
  ScreenModel::Snapshot snapshot;
};

class ModelConsole : public Console {
 public:
  ModelConsole() { direct_model_ = &model_; }

  ScreenModel& model() { return model_; }
  const ScreenModel& model() const { return model_; }

  void Write(std::string_view bytes) override { model_.Write(bytes); }
  void WriteText(std::string_view text) override { model_.WriteText(text); }
  int WhereX() override { return model_.CursorCol(); }
  int WhereY() override { return model_.CursorRow(); }
  void GotoXY(int col, int row) override { model_.frame().MoveTo(col - 1, row - 1); }
  void ClrEol() override;
  void ClrScr() override { model_.frame().ClearAll(); }
  std::unique_ptr<ScreenImage> SaveScreen() override;
  void RestoreScreen(const ScreenImage& image) override;
  std::string TakeHostReplies() override { return model_.TakeHostReplies(); }

 protected:
  ScreenModel model_;
};

}  // namespace qv
