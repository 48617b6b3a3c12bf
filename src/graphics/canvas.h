#pragma once
// Drawing onto a Frame: viewports with clipping, colours, lines of thickness 1
// or 3, rectangles, filled bars, ellipses, and text in an 8 x 8 bitmap font or
// a small stroked font, justified and scaled. Coordinates are relative to the
// viewport; with clipping on nothing is drawn outside it.
#include <cstdint>
#include <string_view>

#include "graphics/frame.h"

namespace qv::gfx {

enum class Font { kBitmap, kSmall };
enum class HJust { kLeft, kCentre, kRight };
enum class VJust { kTop, kCentre, kBottom };

struct Viewport {
  int left = 0, top = 0, right = kFrameWidth - 1, bottom = kFrameHeight - 1;
  bool clip = true;
};

class Canvas {
 public:
  explicit Canvas(Frame& frame) : frame_(frame) {}

  int MaxX() const { return kFrameWidth - 1; }
  int MaxY() const { return kFrameHeight - 1; }

  void SetViewport(int left, int top, int right, int bottom, bool clip = true);
  void SetViewport(const Viewport& v) { SetViewport(v.left, v.top, v.right, v.bottom, v.clip); }
  const Viewport& GetViewport() const { return view_; }
  // Fills the viewport, or the whole frame, with the background colour.
  void ClearViewport();
  void ClearDevice();

  void SetColor(int color) { color_ = static_cast<uint8_t>(color & 15); }
  int GetColor() const { return color_; }
  void SetBkColor(int color) { background_ = static_cast<uint8_t>(color & 15); }
  void SetLineThickness(int thickness) { thickness_ = thickness >= 3 ? 3 : 1; }

  void PutPixel(int x, int y, int color);
  void Line(int x1, int y1, int x2, int y2);
  void Rectangle(int left, int top, int right, int bottom);
  // A solid block in the fill colour, no outline.
  void Bar(int left, int top, int right, int bottom, int fill_color);
  void Ellipse(int x, int y, int x_radius, int y_radius);

  // The bitmap font at a multiple of 8 x 8 (size 0 counts as 1), or the small
  // stroked font at its own size times the user ratios.
  void SetTextStyle(Font font, int size);
  void SetUserCharSize(int mult_x, int div_x, int mult_y, int div_y);
  void SetTextJustify(HJust h, VJust v) {
    hjust_ = h;
    vjust_ = v;
  }
  int TextWidth(std::string_view text) const;
  int TextHeight(std::string_view text) const;
  void OutTextXY(int x, int y, std::string_view text);

 private:
  void Plot(int x, int y);  // one pixel of the current line, brush included
  void Dot(int x, int y);   // one pixel in the current colour, clipped
  void ThinLine(int x1, int y1, int x2, int y2, bool brush);
  void DrawGlyph(int x, int y, unsigned char c);
  double ScaleX() const;
  double ScaleY() const;

  Frame& frame_;
  Viewport view_;
  uint8_t color_ = 15;
  uint8_t background_ = 0;
  int thickness_ = 1;
  Font font_ = Font::kBitmap;
  int size_ = 1;
  int mult_x_ = 1, div_x_ = 1, mult_y_ = 1, div_y_ = 1;
  HJust hjust_ = HJust::kLeft;
  VJust vjust_ = VJust::kTop;
};

// The strokes of a character of the small font on its 5 x 7 grid (x 0..4 from
// the left, y 0..6 from the top): polylines of digit pairs "xy" separated by
// blanks. Lower case shares the capitals' strokes, drawn at x-height.
std::string_view GlyphStrokes(unsigned char c);
// Row r (0..7) of the 8 x 8 bitmap of c: bit 7 is the leftmost pixel.
uint8_t BitmapRow(unsigned char c, int r);

}  // namespace qv::gfx
