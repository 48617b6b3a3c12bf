#include "graphics/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qv::gfx {

namespace {

constexpr double kSmallUnit = 1.2;  // pixels per stroke unit at user size 1:1
constexpr int kSmallAdvance = 5;    // stroke units per character
constexpr int kSmallHeight = 7;

int Round(double v) {
  return static_cast<int>(std::lround(v));
}

}  // namespace

void Canvas::SetViewport(int left, int top, int right, int bottom, bool clip) {
  view_.left = std::clamp(left, 0, MaxX());
  view_.top = std::clamp(top, 0, MaxY());
  view_.right = std::clamp(right, view_.left, MaxX());
  view_.bottom = std::clamp(bottom, view_.top, MaxY());
  view_.clip = clip;
}

void Canvas::ClearViewport() {
  for (int y = view_.top; y <= view_.bottom; ++y)
    for (int x = view_.left; x <= view_.right; ++x) frame_.Set(x, y, background_);
}

void Canvas::ClearDevice() {
  frame_.pixels.fill(background_);
}

void Canvas::Dot(int x, int y) {
  int ax = view_.left + x, ay = view_.top + y;
  if (view_.clip && (ax < view_.left || ax > view_.right || ay < view_.top || ay > view_.bottom))
    return;
  frame_.Set(ax, ay, color_);
}

void Canvas::Plot(int x, int y) {
  if (thickness_ == 1) {
    Dot(x, y);
    return;
  }
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) Dot(x + dx, y + dy);
}

void Canvas::PutPixel(int x, int y, int color) {
  uint8_t saved = color_;
  SetColor(color);
  Dot(x, y);
  color_ = saved;
}

void Canvas::ThinLine(int x1, int y1, int x2, int y2, bool brush) {
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1, err = dx + dy;
  while (true) {
    brush ? Plot(x1, y1) : Dot(x1, y1);
    if (x1 == x2 && y1 == y2) return;
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x1 += sx;
    if (e2 <= dx) err += dx, y1 += sy;
  }
}

void Canvas::Line(int x1, int y1, int x2, int y2) {
  ThinLine(x1, y1, x2, y2, true);
}

void Canvas::Rectangle(int left, int top, int right, int bottom) {
  Line(left, top, right, top);
  Line(right, top, right, bottom);
  Line(right, bottom, left, bottom);
  Line(left, bottom, left, top);
}

void Canvas::Bar(int left, int top, int right, int bottom, int fill_color) {
  uint8_t saved = color_;
  SetColor(fill_color);
  for (int y = std::min(top, bottom); y <= std::max(top, bottom); ++y)
    for (int x = std::min(left, right); x <= std::max(left, right); ++x) Dot(x, y);
  color_ = saved;
}

void Canvas::Ellipse(int cx, int cy, int rx, int ry) {
  rx = std::abs(rx);
  ry = std::abs(ry);
  auto four = [&](int x, int y) {
    Plot(cx + x, cy + y);
    Plot(cx - x, cy + y);
    Plot(cx + x, cy - y);
    Plot(cx - x, cy - y);
  };
  if (rx == 0 || ry == 0) {
    ThinLine(cx - rx, cy - ry, cx + rx, cy + ry, true);
    return;
  }
  // Midpoint ellipse: the flat part where the slope is above -1, then the steep part.
  double rx2 = static_cast<double>(rx) * rx, ry2 = static_cast<double>(ry) * ry;
  int x = 0, y = ry;
  double d1 = ry2 - rx2 * ry + 0.25 * rx2;
  while (ry2 * x < rx2 * y) {
    four(x, y);
    ++x;
    if (d1 < 0) {
      d1 += ry2 * (2 * x + 1);
    } else {
      --y;
      d1 += ry2 * (2 * x + 1) - 2 * rx2 * y;
    }
  }
  double d2 = ry2 * (x + 0.5) * (x + 0.5) + rx2 * (y - 1.0) * (y - 1.0) - rx2 * ry2;
  while (y >= 0) {
    four(x, y);
    --y;
    if (d2 > 0) {
      d2 += rx2 * (1 - 2 * y);
    } else {
      ++x;
      d2 += ry2 * (2 * x) + rx2 * (1 - 2 * y);
    }
  }
}

void Canvas::SetTextStyle(Font font, int size) {
  font_ = font;
  size_ = std::max(size, 1);
}

void Canvas::SetUserCharSize(int mult_x, int div_x, int mult_y, int div_y) {
  mult_x_ = std::max(mult_x, 1);
  div_x_ = std::max(div_x, 1);
  mult_y_ = std::max(mult_y, 1);
  div_y_ = std::max(div_y, 1);
}

double Canvas::ScaleX() const {
  return font_ == Font::kBitmap ? size_ : kSmallUnit * mult_x_ / div_x_;
}
double Canvas::ScaleY() const {
  return font_ == Font::kBitmap ? size_ : kSmallUnit * mult_y_ / div_y_;
}

int Canvas::TextWidth(std::string_view text) const {
  if (text.empty()) return 0;
  if (font_ == Font::kBitmap) return 8 * size_ * static_cast<int>(text.size());
  return Round((kSmallAdvance * static_cast<double>(text.size()) - 1) * ScaleX());
}

int Canvas::TextHeight(std::string_view) const {
  return font_ == Font::kBitmap ? 8 * size_ : Round(kSmallHeight * ScaleY());
}

void Canvas::OutTextXY(int x, int y, std::string_view text) {
  int w = TextWidth(text), h = TextHeight(text);
  int left = x - (hjust_ == HJust::kCentre ? w / 2 : hjust_ == HJust::kRight ? w : 0);
  int top = y - (vjust_ == VJust::kCentre ? h / 2 : vjust_ == VJust::kBottom ? h : 0);
  int advance = font_ == Font::kBitmap ? 8 * size_ : 0;
  for (size_t i = 0; i < text.size(); ++i) {
    int gx = font_ == Font::kBitmap
                 ? left + static_cast<int>(i) * advance
                 : left + Round(kSmallAdvance * static_cast<double>(i) * ScaleX());
    DrawGlyph(gx, top, static_cast<unsigned char>(text[i]));
  }
}

void Canvas::DrawGlyph(int x, int y, unsigned char c) {
  if (font_ == Font::kBitmap) {
    for (int r = 0; r < 8; ++r) {
      uint8_t bits = BitmapRow(c, r);
      for (int b = 0; b < 8; ++b)
        if (bits & (0x80 >> b))
          for (int dy = 0; dy < size_; ++dy)
            for (int dx = 0; dx < size_; ++dx) Dot(x + b * size_ + dx, y + r * size_ + dy);
    }
    return;
  }
  bool lower = c >= 'a' && c <= 'z';
  double sx = ScaleX(), sy = ScaleY();
  auto px = [&](int gx) { return x + Round(gx * sx); };
  auto py = [&](int gy) { return y + Round((lower ? 2 + gy * 4.0 / 6.0 : gy) * sy); };
  std::string_view s = GlyphStrokes(c);
  size_t i = 0;
  while (i < s.size()) {
    size_t end = s.find(' ', i);
    if (end == std::string_view::npos) end = s.size();
    for (size_t k = i; k + 3 < end; k += 2)
      ThinLine(px(s[k] - '0'), py(s[k + 1] - '0'), px(s[k + 2] - '0'), py(s[k + 3] - '0'), false);
    i = end + 1;
  }
}

}  // namespace qv::gfx
