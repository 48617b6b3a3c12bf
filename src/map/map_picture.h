#pragma once
// The map's picture: the frame it draws into, the canvas that draws, the
// pointer, and the action boxes with the switches they show.
#include <cstdint>
#include <memory>

#include "graphics/canvas.h"
#include "graphics/mouse.h"

namespace qv {

inline constexpr int16_t MaxActionBoxes = 8;

// The switches and sizes of the picture, kept for the whole run.
inline int16_t NumbersOn = 0;
inline int16_t CharFactor = 120;
inline int16_t ActionTextColor = 14;
inline int16_t ActionBoxColor = 12;
inline int16_t BoxWidth = 70;
inline int16_t MapHeight = 480;
inline int16_t EGAModeOn = 0;
inline int16_t NumActionBoxes = MaxActionBoxes;

struct MapPicture {
  gfx::Frame frame;
  gfx::Canvas canvas{frame};
  gfx::Mouse mouse;
};
MapPicture& Picture();

// A block of equal cells, NumberAcross by NumberDown, each a button.
class BOX {
 public:
  BOX(int16_t number_across, int16_t number_down, int16_t width, int16_t height, int16_t left,
      int16_t top, int16_t color);
  ~BOX();
  BOX(const BOX&) = delete;
  BOX& operator=(const BOX&) = delete;

  int16_t MidX(int16_t box) const;
  int16_t MidY(int16_t box) const;
  // The cell under the point, or -1.
  int16_t CursorIn(int16_t x, int16_t y, int16_t acknowledge) const;
  void Draw(int16_t box, int16_t color);
  void Clear(int16_t box);
  void Text(int16_t box, const char* text, int16_t line, int16_t half);

  int16_t NumberAcross, NumberDown, Number, Width, Height, Minimum, Left, Top, Right, Bottom, Color;

 private:
  void ClearArea(int left, int top, int right, int bottom);
};

inline std::unique_ptr<BOX> ActionBox;

void DrawMap();
void DrawSector(int16_t position);
void DrawLine(int16_t from_position, int16_t to_position);
void PrintDetail();
void InitActionBoxes();
void CreateActionIcon(int16_t box);

// The picture's switches back to their start values, the boxes gone.
void ResetMapPictureState();

}  // namespace qv
