#include "graphics/mouse.h"

#include <algorithm>

#include "graphics/display.h"

namespace qv::gfx {

ResetRec Mouse::mReset(Display* display) {
  display_ = display;
  show_level_ = -1;
  counts_[0] = counts_[1] = 0;
  ApplyVisibility();
  return {static_cast<int16_t>(display ? -1 : 0), static_cast<int16_t>(display ? 2 : 0)};
}

void Mouse::mShow() {
  if (show_level_ < 0) ++show_level_;
  ApplyVisibility();
}

void Mouse::mHide() {
  --show_level_;
  ApplyVisibility();
}

void Mouse::ApplyVisibility() {
  if (display_) display_->ShowPointer(visible());
}

void Mouse::mMove(int16_t new_col, int16_t new_row) {
  if (display_)
    display_->MovePointer(std::clamp(new_col, hmin_, hmax_), std::clamp(new_row, vmin_, vmax_));
}

LocRec Mouse::mReleased(int16_t button) {
  if (button < 0 || button > 1) return {0, 0, 0, 0};
  LocRec r{0, counts_[button], last_x_[button], last_y_[button]};
  counts_[button] = 0;
  return r;
}

void Mouse::mColRange(int16_t hmin, int16_t hmax) {
  hmin_ = std::min(hmin, hmax);
  hmax_ = std::max(hmin, hmax);
}

void Mouse::mRowRange(int16_t vmin, int16_t vmax) {
  vmin_ = std::min(vmin, vmax);
  vmax_ = std::max(vmin, vmax);
}

MouseInfo Mouse::mInformation() const {
  if (!display_) return {0, 0, 0, 0};
  return {static_cast<int16_t>(display_->PointerType()),
          static_cast<int16_t>(display_->VersionMajor()),
          static_cast<int16_t>(display_->VersionMinor()), 0};
}

void Mouse::Released(int button, int x, int y) {
  if (!display_ || button < 0 || button > 1) return;
  if (counts_[button] < INT16_MAX) ++counts_[button];
  last_x_[button] = static_cast<int16_t>(std::clamp<int>(x, hmin_, hmax_));
  last_y_[button] = static_cast<int16_t>(std::clamp<int>(y, vmin_, vmax_));
}

}  // namespace qv::gfx
