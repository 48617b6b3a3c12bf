#include "app/shared_console.h"

#include <poll.h>

#include <cstdio>
#include <vector>

#include "platform/model_console.h"
#include "platform/screen_bytes.h"
#include "platform/termination.h"
#include "platform/wait.h"
#include "serial/async.h"
#include "session/primitives.h"
#include "session/screen_output.h"

namespace qv {

SharedConsole::SharedConsole(Console& inner, SessionPort& port) : inner_(inner), port_(port) {
  direct_model_ = inner.DirectModel();
}

void SharedConsole::WriteText(std::string_view text) {
  inner_.WriteText(text);
  if (asker_ == 0) return;
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  ToAsker(out);
}

void SharedConsole::ClrEol() {
  inner_.ClrEol();
  ToAsker("\x1b[K");
}

void SharedConsole::ClrScr() {
  inner_.ClrScr();
  ToAsker("\x1b[2J\x1b[H");
}

void SharedConsole::RestoreScreen(const ScreenImage& image) {
  inner_.RestoreScreen(image);
  // The asker saw the screen that was over it.
  if (asker_ != 0) ToAsker(ScreenForClient());
}

std::string SharedConsole::ScreenForClient() const {
  const auto* model = dynamic_cast<const ModelConsole*>(&inner_);
  if (!model) return "";
  return ScreenBytes(model->model()) + Async_Unread(Port);
}

bool SharedConsole::KeyPressed() {
  if (inner_scan_due_) return true;
  port_.Service();
  return port_.HasKey() || inner_.KeyPressed();
}

int SharedConsole::ReadKey() {
  if (inner_scan_due_) {
    inner_scan_due_ = false;
    return inner_.ReadKey();
  }
  for (port_.Service();; port_.Service()) {
    int key = 0, client = 0;
    if (port_.TakeKey(&key, &client)) {
      asker_ = client;
      return key;
    }
    // A console without a keyboard descriptor answers at once (ESC at the
    // end of its input), and so does one when the program must end.
    if (inner_.KeyPressed() || inner_.InputFd() < 0 || TerminationRequested()) break;
    // The keyboard and the port only: a line with bytes waiting must not
    // turn this wait into a spin.
    std::vector<pollfd> fds{{inner_.InputFd(), POLLIN, 0}};
    port_.AddPollFds(&fds);
    if (int wake = TerminationWakeFd(); wake >= 0) fds.push_back({wake, POLLIN, 0});
    poll(fds.data(), fds.size(), -1);
  }
  asker_ = 0;
  const int k = inner_.ReadKey();
  inner_scan_due_ = k == key::kExtended;
  return k;
}

void SharedConsole::MoveCursor(int col, int row) {
  inner_.GotoXY(col, row);
  char at[24];
  std::snprintf(at, sizeof at, "\x1b[%d;%dH", row, col);
  ToAsker(at);
}

void SharedConsole::StatusLineBegins() {
  inner_.BeginStatusLine();
  ToAsker(
      "\x1b"
      "7");  // the client's cursor and colours, back after the line
}

void SharedConsole::StatusLineEnds() {
  inner_.EndStatusLine();
  ToAsker(
      "\x1b"
      "8");
}

void SharedConsole::ToAsker(std::string_view bytes) {
  if (asker_ != 0) port_.SendTo(asker_, bytes);
}

namespace {

std::unique_ptr<SessionPort> port;
std::unique_ptr<SharedConsole> shared;
Console* shared_inner = nullptr;

void TapLine(const uint8_t* bytes, size_t n) {
  port->Broadcast(bytes, n);
}

void AddPortFds(std::vector<pollfd>* fds) {
  port->AddPollFds(fds);
}

void ServicePort() {
  port->Service();
}

const char* NewsText(SessionPortEvent::Kind kind) {
  switch (kind) {
    case SessionPortEvent::Kind::kListening:
      return "listening";
    case SessionPortEvent::Kind::kJoined:
      return "joined";
    case SessionPortEvent::Kind::kLeft:
      return "left";
    case SessionPortEvent::Kind::kDropped:
      return "too slow, dropped";
    case SessionPortEvent::Kind::kRefused:
      return "refused";
  }
  return "";
}

}  // namespace

bool ShareSession(const std::string& address, const std::string& password_hash,
                  std::string* error) {
  EndSharedSession();
  auto opened = std::make_unique<SessionPort>();
  if (!opened->Listen(address, password_hash, error)) return false;
  port = std::move(opened);
  shared_inner = &Con();
  shared = std::make_unique<SharedConsole>(*shared_inner, *port);
  SetConsole(shared.get());
  port->SetJoinScreen([] { return shared->ScreenForClient(); });
  SetReceiveTap(TapLine);
  SetWaitService(AddPortFds, ServicePort);
  return true;
}

SharedConsole* SharedSession() {
  return shared.get();
}

SessionPort* SharedSessionPort() {
  return port.get();
}

void ShowSessionPortNews() {
  if (!port) return;
  for (const SessionPortEvent& e : port->TakeEvents()) {
    char text[96];
    std::snprintf(text, sizeof text, "Port %s: %s", e.peer.c_str(), NewsText(e.kind));
    PrintCommandField(text);
  }
}

void EndSharedSession() {
  if (!port) return;
  SetReceiveTap(nullptr);
  SetWaitService(nullptr, nullptr);
  SetConsole(shared_inner);
  shared.reset();
  port.reset();
  shared_inner = nullptr;
}

}  // namespace qv
