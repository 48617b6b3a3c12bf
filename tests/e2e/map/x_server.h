#pragma once
// An X server of the test's own (Xvfb) and what a test does with the windows
// on it: find one by its title, read its pixels, ask it to close as a window
// manager does. Clicks go through xdotool, as a real mouse's would.
#include <sys/types.h>

#include <string>

#include "graphics/frame.h"

namespace qvtest {

class XServer {
 public:
  // True when Xvfb, xdotool and Xlib support are all there.
  static bool Available();
  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool started() const { return display_ != nullptr; }
  const std::string& name() const { return name_; }  // ":N"
  // Ends the server as a crash would, while clients are connected.
  void Kill();

  // The top-level window with this title, or 0.
  unsigned long FindWindow(const std::string& title);
  // The window's pixels as palette colours (nearest), at most 640 x 480.
  bool Screenshot(unsigned long window, qv::gfx::Frame* frame);
  // A left click at (x, y) of the window, through the X test extension.
  bool Click(unsigned long window, int x, int y);
  // The window manager's close request (WM_DELETE_WINDOW).
  void RequestClose(unsigned long window);

 private:
  std::string WindowTitle(unsigned long window);

  void* display_ = nullptr;  // Display*
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace qvtest
