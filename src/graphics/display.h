#pragma once
// Where a Frame is shown and where the pointer and the keys come from: a
// window on the desktop, or a scripted display for tests and snapshots.
#include <deque>
#include <memory>
#include <string>

#include "graphics/frame.h"

namespace qv::gfx {

struct DisplayEvent {
  enum class Kind { kKey, kRelease, kClosed, kLost, kIdle };
  Kind kind = Kind::kClosed;
  int key = 0;     // kKey: the character, or 13 Enter, 27 Esc
  int button = 0;  // kRelease: 0 left, 1 right
  int x = 0, y = 0;
};

class Display {
 public:
  virtual ~Display() = default;
  virtual void Present(const Frame& frame) = 0;
  // The next event, waiting for one; kIdle when a short while went by
  // without one. kClosed once the window is closed, kLost once the display
  // has gone; both repeat from then on.
  virtual DisplayEvent NextEvent() = 0;
  virtual void ShowPointer(bool visible) { (void)visible; }
  virtual void MovePointer(int x, int y) {
    (void)x;
    (void)y;
  }
  // What the information line says about the pointer source.
  virtual int PointerType() const { return 0; }
  virtual int VersionMajor() const { return 0; }
  virtual int VersionMinor() const { return 0; }
};

// A window showing the frame scaled, with crisp pixels. nullptr, with the
// reason in *why, when SDL2 was not built in or no display can be opened.
std::unique_ptr<Display> OpenWindowDisplay(std::string* why = nullptr);

// Events from a queue; every frame presented is kept (and written to a PNG
// when a path is given). An empty queue reads as a closed window.
class ScriptedDisplay : public Display {
 public:
  void Push(DisplayEvent e) { events_.push_back(e); }
  void PushKey(int key) { Push({DisplayEvent::Kind::kKey, key, 0, 0, 0}); }
  void PushClick(int x, int y, int button = 0) {
    Push({DisplayEvent::Kind::kRelease, 0, button, x, y});
  }
  void SnapshotTo(std::string path) { png_path_ = std::move(path); }

  void Present(const Frame& frame) override;
  DisplayEvent NextEvent() override;
  void ShowPointer(bool visible) override { pointer_visible_ = visible; }
  void MovePointer(int x, int y) override {
    pointer_x_ = x;
    pointer_y_ = y;
  }

  const Frame& last_frame() const { return last_; }
  int frames() const { return frames_; }
  size_t events_left() const { return events_.size(); }
  bool pointer_visible() const { return pointer_visible_; }
  int pointer_x() const { return pointer_x_; }
  int pointer_y() const { return pointer_y_; }

 private:
  std::deque<DisplayEvent> events_;
  Frame last_;
  int frames_ = 0;
  std::string png_path_;
  bool pointer_visible_ = false;
  int pointer_x_ = -1, pointer_y_ = -1;
};

}  // namespace qv::gfx
