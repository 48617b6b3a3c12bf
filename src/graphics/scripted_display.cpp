#include "graphics/display.h"

namespace qv::gfx {

void ScriptedDisplay::Present(const Frame& frame) {
  last_ = frame;
  ++frames_;
  if (!png_path_.empty()) WritePng(frame, png_path_);
}

DisplayEvent ScriptedDisplay::NextEvent() {
  if (events_.empty()) return {DisplayEvent::Kind::kClosed, 0, 0, 0, 0};
  DisplayEvent e = events_.front();
  events_.pop_front();
  return e;
}

}  // namespace qv::gfx
