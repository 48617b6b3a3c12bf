#pragma once
// The 640 x 480 picture of sixteen palette colours that the map draws into.
#include <array>
#include <cstdint>
#include <string>

namespace qv::gfx {

inline constexpr int kFrameWidth = 640;
inline constexpr int kFrameHeight = 480;
inline constexpr int kNumColors = 16;

// The sixteen standard EGA colours as 0xRRGGBB.
inline constexpr uint32_t kPalette[kNumColors] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct Frame {
  std::array<uint8_t, kFrameWidth * kFrameHeight> pixels{};

  uint8_t At(int x, int y) const {
    return x >= 0 && x < kFrameWidth && y >= 0 && y < kFrameHeight
               ? pixels[static_cast<size_t>(y) * kFrameWidth + x]
               : 0;
  }
  void Set(int x, int y, uint8_t color) {
    if (x >= 0 && x < kFrameWidth && y >= 0 && y < kFrameHeight)
      pixels[static_cast<size_t>(y) * kFrameWidth + x] = color;
  }
};

// Writes the frame as an indexed-colour PNG. False, with the reason in *error,
// when the file cannot be written or PNG support was not built.
bool WritePng(const Frame& frame, const std::string& path, std::string* error = nullptr);

}  // namespace qv::gfx
