#include "x_server.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "e2e/terminal/terminal_sessions.h"

#ifdef QV_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace qvtest {

#ifdef QV_HAVE_X11

namespace {

constexpr int kStartMs = 10000;

bool OnPath(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

namespace {

Display* D(void* p) {
  return static_cast<Display*>(p);
}

int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;
}

int NearestColour(unsigned long rgb) {
  int best = 0;
  long best_distance = -1;
  for (int i = 0; i < qv::gfx::kNumColors; ++i) {
    long d = 0;
    for (int shift : {16, 8, 0}) {
      long a = (rgb >> shift) & 0xFF, b = (qv::gfx::kPalette[i] >> shift) & 0xFF;
      d += (a - b) * (a - b);
    }
    if (best_distance < 0 || d < best_distance) best = i, best_distance = d;
  }
  return best;
}

}  // namespace

bool XServer::Available() {
  return OnPath("Xvfb") && OnPath("xdotool");
}

XServer::XServer() {
  // Xvfb picks a free display itself and says which on the pipe.
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    return;
  }
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c;
  while (poll(&p, 1, kStartMs) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) return;
  name_ = ":" + number;
  XSetErrorHandler(IgnoreErrors);
  PollUntil(kStartMs, [&] {
    display_ = XOpenDisplay(name_.c_str());
    return display_ != nullptr;
  });
}

XServer::~XServer() {
  Kill();
}

void XServer::Kill() {
  if (display_) XCloseDisplay(D(display_));
  display_ = nullptr;
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string XServer::WindowTitle(unsigned long window) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  Atom net_name = XInternAtom(D(display_), "_NET_WM_NAME", False);
  if (XGetWindowProperty(D(display_), window, net_name, 0, 256, False, AnyPropertyType, &type,
                         &format, &count, &after, &data) == Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return title;
}

unsigned long XServer::FindWindow(const std::string& title) {
  if (!display_) return 0;
  Window root = DefaultRootWindow(D(display_)), parent, *children = nullptr;
  unsigned int count = 0;
  unsigned long found = 0;
  if (!XQueryTree(D(display_), root, &root, &parent, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    if (WindowTitle(children[i]) == title) found = children[i];
  }
  if (children) XFree(children);
  return found;
}

bool XServer::Screenshot(unsigned long window, qv::gfx::Frame* frame) {
  XWindowAttributes a;
  if (!display_ || !XGetWindowAttributes(D(display_), window, &a)) return false;
  int w = std::min(a.width, qv::gfx::kFrameWidth), h = std::min(a.height, qv::gfx::kFrameHeight);
  XImage* image = XGetImage(D(display_), window, 0, 0, w, h, AllPlanes, ZPixmap);
  if (!image) return false;
  frame->pixels.fill(0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      frame->Set(x, y, static_cast<uint8_t>(NearestColour(XGetPixel(image, x, y))));
  XDestroyImage(image);
  return true;
}

bool XServer::Click(unsigned long window, int x, int y) {
  std::string cmd = "DISPLAY=" + name_ + " xdotool mousemove --window " + std::to_string(window) +
                    " " + std::to_string(x) + " " + std::to_string(y) + " click 1";
  return std::system(cmd.c_str()) == 0;
}

void XServer::RequestClose(unsigned long window) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(D(display_), "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(D(display_), "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(D(display_), window, False, NoEventMask, &e);
  XFlush(D(display_));
}

#else

bool XServer::Available() {
  return false;
}
XServer::XServer() {}
XServer::~XServer() {}
void XServer::Kill() {}
unsigned long XServer::FindWindow(const std::string&) {
  return 0;
}
bool XServer::Screenshot(unsigned long, qv::gfx::Frame*) {
  return false;
}
bool XServer::Click(unsigned long, int, int) {
  return false;
}
void XServer::RequestClose(unsigned long) {}

#endif

}  // namespace qvtest
