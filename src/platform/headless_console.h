#pragma once
// The console without a terminal: the screen model plus a queue of keys, for
// tests and for runs whose standard input is not a terminal. Keys may also be
// read from a descriptor (standard input); what leaves the screen may be
// echoed as plain text. A subclass that makes up keys in KeyPressed() sets
// may_have_keys_ true; one that overrides Write() clears direct_model_.
#include <cstdio>
#include <deque>
#include <string>

#include "platform/console.h"
#include "platform/screen_model.h"

namespace qv {

class HeadlessConsole : public Console {
 public:
  HeadlessConsole() {
    direct_model_ = &model_;
    may_have_keys_ = false;
  }
  ~HeadlessConsole() override;
  HeadlessConsole(const HeadlessConsole&) = delete;
  HeadlessConsole& operator=(const HeadlessConsole&) = delete;

  // Keys for ReadKey, in order.
  void PushKeys(std::string_view keys);
  void PushExtended(int scan);
  size_t keys_left() const { return keys_.size(); }

  // Reads keys from fd (not owned) after the queue is empty. A line feed is
  // Enter (13), as is a carriage return; the line feed of a CR LF pair is
  // dropped. At end of input the descriptor is forgotten.
  void ReadKeysFrom(int fd) {
    input_fd_ = fd;
    KeysChanged();
  }

  // Writes every row that leaves the screen (scrolled off the top, or cleared
  // by a whole-screen clear) to out as a line of UTF-8 text without trailing
  // blanks, and at FinishEcho (or destruction) the rows still on the screen.
  void EchoTo(std::FILE* out);
  void FinishEcho();

  ScreenModel& model() { return model_; }
  const ScreenModel& model() const { return model_; }

  void Write(std::string_view bytes) override { model_.Write(bytes); }
  void WriteText(std::string_view text) override { model_.WriteText(text); }
  void Flush() override;
  int WhereX() override { return model_.CursorCol(); }
  int WhereY() override { return model_.CursorRow(); }
  void GotoXY(int col, int row) override { model_.frame().MoveTo(col - 1, row - 1); }
  void ClrEol() override;
  void ClrScr() override { model_.frame().ClearAll(); }
  std::unique_ptr<ScreenImage> SaveScreen() override;
  void RestoreScreen(const ScreenImage& image) override;
  std::string TakeHostReplies() override { return model_.TakeHostReplies(); }
  bool KeyPressed() override {
    if (keys_.empty() && input_fd_ >= 0) ReadInput(false);
    KeysChanged();
    return !keys_.empty();
  }
  int ReadKey() override;
  int InputFd() const override { return input_fd_; }

 private:
  // Moves what fd has into the queue; blocking waits for at least one byte.
  void ReadInput(bool blocking);
  void KeysChanged() { may_have_keys_ = !keys_.empty() || input_fd_ >= 0; }
  void EchoRow(const std::array<Cell, ScreenFrame::kCols>& row);

  ScreenModel model_;
  std::deque<int> keys_;
  int input_fd_ = -1;
  bool last_was_cr_ = false;
  std::FILE* echo_ = nullptr;
};

// A saved copy of the model's screen; both consoles use it.
struct ModelImage : ScreenImage {
  explicit ModelImage(ScreenModel::Snapshot s) : snapshot(std::move(s)) {}
  ScreenModel::Snapshot snapshot;
};

}  // namespace qv
