// The map's window through SDL2: the frame scaled to the window with crisp
// pixels, mouse releases in frame coordinates, and the map's keys.
#include <cstdlib>
#include <vector>

#include "graphics/display.h"

#ifdef QV_HAVE_SDL2
#include <SDL.h>
#include <SDL_syswm.h>
#endif
#ifdef QV_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace qv::gfx {

#ifdef QV_HAVE_SDL2
namespace {

constexpr int kWaitSliceMs = 250;

#ifdef QV_HAVE_X11
// A lost X connection ends the process inside Xlib unless told otherwise, on
// every connection SDL holds: the first handler tells each one that reports
// the loss, and the window is then given up while the program goes on.
bool connection_lost = false;
void ConnectionLost(::Display*, void*) {
  connection_lost = true;
}
// A failed request (the server going away answers some with errors) would end
// the process in Xlib's default handler; the map has nothing to undo.
int RequestFailed(::Display*, XErrorEvent*) {
  return 0;
}
int ConnectionError(::Display* display) {
  XSetIOErrorExitHandler(display, ConnectionLost, nullptr);
  connection_lost = true;
  return 0;
}
#endif

class SdlDisplay : public Display {
 public:
  ~SdlDisplay() override {
    if (Lost()) return;  // nothing may talk to the dead connection; the window is abandoned
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool Open(std::string* why) {
    // The program's own handlers keep SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
#ifdef QV_HAVE_X11
    // From the first connection on, before any window is there.
    connection_lost = false;
    XSetErrorHandler(RequestFailed);
    XSetIOErrorHandler(ConnectionError);
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail(why);
    started_ = true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // A 640 x 480 picture drawn now and then needs no graphics driver.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    int scale = 1;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w >= 2 * kFrameWidth + 64 &&
        mode.h >= 2 * kFrameHeight + 96)
      scale = 2;
    // Hidden until Xlib has been told that a lost connection is no reason to end.
    window_ = SDL_CreateWindow("Quorvane map", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kFrameWidth * scale, kFrameHeight * scale,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!window_) return Fail(why);
    WatchConnection();
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) return Fail(why);
    SDL_RenderSetLogicalSize(renderer_, kFrameWidth, kFrameHeight);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kFrameWidth, kFrameHeight);
    if (!texture_) return Fail(why);
    SDL_GetVersion(&version_);
    SDL_ShowWindow(window_);
    SDL_StartTextInput();
    SDL_RaiseWindow(window_);
    return true;
  }

  void Present(const Frame& frame) override {
    if (Lost()) return;
    pixels_.resize(frame.pixels.size());
    for (size_t i = 0; i < frame.pixels.size(); ++i)
      pixels_[i] = 0xFF000000u | kPalette[frame.pixels[i] & 15];
    Redraw();
  }

  DisplayEvent NextEvent() override {
    if (Lost()) return {DisplayEvent::Kind::kLost, 0, 0, 0, 0};
    if (closed_) return {DisplayEvent::Kind::kClosed, 0, 0, 0, 0};
    SDL_Event e;
    while (true) {
      if (Lost()) return {DisplayEvent::Kind::kLost, 0, 0, 0, 0};
      if (!SDL_WaitEventTimeout(&e, kWaitSliceMs)) return {DisplayEvent::Kind::kIdle, 0, 0, 0, 0};
      DisplayEvent out;
      if (Translate(e, out)) return out;
    }
  }

  void ShowPointer(bool visible) override {
    if (!Lost()) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }

  void MovePointer(int x, int y) override {
    if (Lost()) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_WarpMouseInWindow(window_, x * w / kFrameWidth, y * h / kFrameHeight);
  }

  int VersionMajor() const override {
    return version_.major;
  }
  int VersionMinor() const override {
    return version_.minor;
  }

 private:
  // The display went away: nothing may talk to it any more.
  static bool Lost() {
#ifdef QV_HAVE_X11
    return connection_lost;
#else
    return false;
#endif
  }

  bool Fail(std::string* why) {
    if (why) *why = SDL_GetError();
    return false;
  }

  void WatchConnection() {
#ifdef QV_HAVE_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
      XSetErrorHandler(RequestFailed);
      XSetIOErrorExitHandler(info.info.x11.display, ConnectionLost, nullptr);
    }
#endif
  }

  void Redraw() {
    if (pixels_.empty() || Lost()) return;
    SDL_UpdateTexture(texture_, nullptr, pixels_.data(), kFrameWidth * 4);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  // True when e is something the map acts on.
  bool Translate(const SDL_Event& e, DisplayEvent& out) {
    switch (e.type) {
      case SDL_QUIT:
        closed_ = true;
        out = {DisplayEvent::Kind::kClosed, 0, 0, 0, 0};
        return true;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          closed_ = true;
          out = {DisplayEvent::Kind::kClosed, 0, 0, 0, 0};
          return true;
        }
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          Redraw();
        return false;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) return false;
        out = {DisplayEvent::Kind::kRelease, 0, e.button.button == SDL_BUTTON_LEFT ? 0 : 1,
               e.button.x, e.button.y};
        return true;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
          out = {DisplayEvent::Kind::kKey, 13, 0, 0, 0};
          return true;
        }
        if (e.key.keysym.sym == SDLK_ESCAPE) {
          out = {DisplayEvent::Kind::kKey, 27, 0, 0, 0};
          return true;
        }
        return false;
      case SDL_TEXTINPUT: {
        unsigned char c = static_cast<unsigned char>(e.text.text[0]);
        if (c < 32 || c > 126 || e.text.text[1] != 0) return false;
        out = {DisplayEvent::Kind::kKey, c, 0, 0, 0};
        return true;
      }
      default:
        return false;
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::vector<uint32_t> pixels_;
  SDL_version version_{};
  bool started_ = false;
  bool closed_ = false;
};

// Only a desktop session counts as a display: SDL could otherwise take over a
// text console's frame buffer.
bool HaveDesktop() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

}  // namespace

std::unique_ptr<Display> OpenWindowDisplay(std::string* why) {
  if (!HaveDesktop()) {
    if (why) *why = "no display";
    return nullptr;
  }
  auto d = std::make_unique<SdlDisplay>();
  if (!d->Open(why)) return nullptr;
  return d;
}
#else
std::unique_ptr<Display> OpenWindowDisplay(std::string* why) {
  if (why) *why = "built without SDL2";
  return nullptr;
}
#endif

}  // namespace qv::gfx
