#pragma once
// The console without a terminal: the screen model plus a queue of keys, for
// tests and for runs whose standard input is not a terminal. Keys may also be
// read from a descriptor (standard input); what leaves the screen may be
// echoed as plain text. A subclass that makes up keys in KeyPressed() sets
// may_have_keys_ true; one that overrides Write() clears direct_model_.
#include <cstdio>
#include <deque>
#include <string>

#include "platform/model_console.h"

namespace qv {

class HeadlessConsole : public ModelConsole {
 public:
  HeadlessConsole() { may_have_keys_ = false; }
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

  void Flush() override;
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

  std::deque<int> keys_;
  int input_fd_ = -1;
  bool last_was_cr_ = false;
  std::FILE* echo_ = nullptr;
};

}  // namespace qv
