#include <cstdio>

#include "graphics/frame.h"

#ifdef QV_HAVE_PNG
#include <png.h>
#endif

namespace qv::gfx {

#ifdef QV_HAVE_PNG
namespace {

struct PngWrite {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWrite() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

}  // namespace

bool WritePng(const Frame& frame, const std::string& path, std::string* error) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    if (error) *error = "cannot create " + path;
    return false;
  }
  bool ok = false;
  {
    PngWrite w;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (w.png) w.info = png_create_info_struct(w.png);
    if (w.info && setjmp(png_jmpbuf(w.png)) == 0) {
      png_init_io(w.png, out);
      png_set_IHDR(w.png, w.info, kFrameWidth, kFrameHeight, 8, PNG_COLOR_TYPE_PALETTE,
                   PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
      png_color palette[kNumColors];
      for (int i = 0; i < kNumColors; ++i)
        palette[i] = {static_cast<png_byte>(kPalette[i] >> 16),
                      static_cast<png_byte>(kPalette[i] >> 8), static_cast<png_byte>(kPalette[i])};
      png_set_PLTE(w.png, w.info, palette, kNumColors);
      png_write_info(w.png, w.info);
      for (int y = 0; y < kFrameHeight; ++y)
        png_write_row(w.png, &frame.pixels[static_cast<size_t>(y) * kFrameWidth]);
      png_write_end(w.png, nullptr);
      ok = true;
    }
  }
  if (std::fclose(out) != 0) ok = false;
  if (!ok && error) *error = "cannot write " + path;
  return ok;
}
#else
bool WritePng(const Frame&, const std::string&, std::string* error) {
  if (error) *error = "built without PNG support";
  return false;
}
#endif

}  // namespace qv::gfx
