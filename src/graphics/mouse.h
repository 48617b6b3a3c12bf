#pragma once
// The pointer as the map asks for it: show and hide (nesting), placement, a
// confinement rectangle, release counts per button with the position of the
// last release, and the source's type and version.
#include <cstdint>

namespace qv::gfx {

class Display;

struct ResetRec {
  int16_t exists;
  int16_t nButtons;
};
struct LocRec {
  int16_t buttonStatus;
  int16_t opCount;  // releases of the button since the last query
  int16_t column;   // where the last one happened
  int16_t row;
};
struct MouseInfo {
  int16_t Type;
  int16_t MajorVers;
  int16_t MinorVers;
  uint16_t Irq;
};

inline constexpr char MouseType[6][9] = {"Invalid", "Bus", "Serial", "InPort", "PS/2", "HP"};

class Mouse {
 public:
  // Attaches the pointer source (nullptr: no mouse) and clears every count.
  ResetRec mReset(Display* display);
  void mShow();
  void mHide();
  void mMove(int16_t new_col, int16_t new_row);
  LocRec mReleased(int16_t button);
  void mColRange(int16_t hmin, int16_t hmax);
  void mRowRange(int16_t vmin, int16_t vmax);
  void mView(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    mColRange(left, right);
    mRowRange(top, bottom);
  }
  MouseInfo mInformation() const;

  // A release reported by the display.
  void Released(int button, int x, int y);
  bool visible() const { return show_level_ >= 0; }

 private:
  void ApplyVisibility();

  Display* display_ = nullptr;
  int show_level_ = -1;  // visible at 0, as a mouse driver counts
  int16_t counts_[2] = {};
  int16_t last_x_[2] = {}, last_y_[2] = {};
  int16_t hmin_ = 0, hmax_ = 639, vmin_ = 0, vmax_ = 479;
};

}  // namespace qv::gfx
