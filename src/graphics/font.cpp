// The small stroked font, and the 8 x 8 bitmap font made from its strokes.
#include <array>
#include <cmath>
#include <cstdlib>

#include "graphics/canvas.h"

namespace qv::gfx {

namespace {

// Characters 32 to 126; lower case falls back to the capitals.
constexpr std::string_view kStrokes[95] = {
    "",                                     // space
    "2024 2526",                            // !
    "1011 3031",                            // "
    "1016 3036 0242 0444",                  // #
    "413010010213334445361605 2026",        // $
    "0640 0011 3546",                       // %
    "4602011020310405162644",               // &
    "2021",                                 // '
    "30212536",                             // (
    "10212516",                             // )
    "0145 4105 2125",                       // *
    "0343 2125",                            // +
    "2516",                                 // ,
    "0343",                                 // -
    "2526",                                 // .
    "0640",                                 // /
    "103041453616050110",                   // 0
    "1120 2026 1636",                       // 1
    "01103041420646",                       // 2
    "0110304142334445361605 2333",          // 3
    "36300444",                             // 4
    "4000023243453606",                     // 5
    "30100105163645443303",                 // 6
    "004016",                               // 7
    "103041423313020110 1304051636454433",  // 8
    "43130201103041453616",                 // 9
    "2122 2425",                            // :
    "2122 2516",                            // ;
    "401346",                               // <
    "0242 0444",                            // =
    "003306",                               // >
    "01103041422324 2526",                  // ?
    "103041453616050110 23333424",          // @
    "0602204246 0444",                      // A
    "06003041423303 3344453606",            // B
    "4130100105163645",                     // C
    "00304145360600",                       // D
    "40000646 0333",                        // E
    "400006 0333",                          // F
    "41301001051636454323",                 // G
    "0006 4046 0343",                       // H
    "1030 2026 1636",                       // I
    "4045361605",                           // J
    "0006 4004 1346",                       // K
    "000646",                               // L
    "0600234046",                           // M
    "06004640",                             // N
    "103041453616050110",                   // O
    "06003041423303",                       // P
    "103041453616050110 2446",              // Q
    "06003041423303 2346",                  // R
    "413010010213334445361605",             // S
    "0040 2026",                            // T
    "000516364540",                         // U
    "002640",                               // V
    "0016233640",                           // W
    "0046 4006",                            // X
    "002340 2326",                          // Y
    "00400646",                             // Z
    "30101636",                             // [
    "0046",                                 // backslash
    "10303616",                             // ]
    "022042",                               // ^
    "0646",                                 // _
    "1021",                                 // `
};
constexpr std::string_view kBraces[4] = {
    "30212213242536",  // {
    "2026",            // |
    "10212233242516",  // }
    "02113241",        // ~
};

// The bitmap rows of every character, drawn once from the strokes.
struct Bitmaps {
  std::array<std::array<uint8_t, 8>, 128> rows{};
  Bitmaps() {
    for (int c = 32; c < 127; ++c) {
      bool lower = c >= 'a' && c <= 'z';
      ForEachStroke(static_cast<unsigned char>(c), [&](int x1, int y1, int x2, int y2) {
        auto y_of = [&](int y) { return lower ? 2 + (y * 4 + 3) / 6 : y; };
        Rasterise(c, x1 + 1, y_of(y1), x2 + 1, y_of(y2));
      });
    }
  }
  void Rasterise(int c, int x1, int y1, int x2, int y2) {
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1, err = dx + dy;
    while (true) {
      rows[c][y1] |= static_cast<uint8_t>(0x80 >> x1);
      if (x1 == x2 && y1 == y2) return;
      int e2 = 2 * err;
      if (e2 >= dy) err += dy, x1 += sx;
      if (e2 <= dx) err += dx, y1 += sy;
    }
  }
  template <typename F>
  static void ForEachStroke(unsigned char c, F&& f) {
    std::string_view s = GlyphStrokes(c);
    size_t i = 0;
    while (i < s.size()) {
      size_t end = s.find(' ', i);
      if (end == std::string_view::npos) end = s.size();
      for (size_t k = i; k + 3 < end; k += 2)
        f(s[k] - '0', s[k + 1] - '0', s[k + 2] - '0', s[k + 3] - '0');
      i = end + 1;
    }
  }
};

}  // namespace

std::string_view GlyphStrokes(unsigned char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
  if (c >= 32 && c < 97) return kStrokes[c - 32];
  if (c >= '{' && c <= '~') return kBraces[c - '{'];
  return kStrokes['?' - 32];
}

uint8_t BitmapRow(unsigned char c, int r) {
  static const Bitmaps bitmaps;
  if (r < 0 || r > 7) return 0;
  if (c < 32 || c > 126) c = '?';
  return bitmaps.rows[c][r];
}

}  // namespace qv::gfx
