#pragma once
// The running session shared through a session port: the player's console
// with the port's clients beside it. Their keys are read as keys typed at the
// console; the program's own screens go to the console and to the client
// whose key was read last. What the BBS sends reaches every client from the
// line itself, as it came.
#include <memory>
#include <string>

#include "line/session_port.h"
#include "platform/console.h"

namespace qv {

class SharedConsole : public Console {
 public:
  SharedConsole(Console& inner, SessionPort& port);

  void Write(std::string_view bytes) override { inner_.Write(bytes); }
  void WriteText(std::string_view text) override;
  void Flush() override { inner_.Flush(); }
  int WhereX() override { return inner_.WhereX(); }
  int WhereY() override { return inner_.WhereY(); }
  void ClrEol() override;
  void ClrScr() override;
  std::unique_ptr<ScreenImage> SaveScreen() override { return inner_.SaveScreen(); }
  void RestoreScreen(const ScreenImage& image) override;
  std::string TakeHostReplies() override { return inner_.TakeHostReplies(); }
  void ShowView(const std::vector<std::string>& rows) override { inner_.ShowView(rows); }
  void CloseView() override { inner_.CloseView(); }
  bool KeyPressed() override;
  int ReadKey() override;
  int InputFd() const override { return inner_.InputFd(); }
  void Suspend() override { inner_.Suspend(); }
  void Resume() override { inner_.Resume(); }

  // The client whose key was read last (0: the console's own keyboard).
  int Asker() const { return asker_; }
  // The screen as the console shows it, and the line's bytes not shown yet:
  // what draws a client's screen as this one stands.
  std::string ScreenForClient() const;

 protected:
  void MoveCursor(int col, int row) override;
  void StatusLineBegins() override;
  void StatusLineEnds() override;

 private:
  void ToAsker(std::string_view bytes);

  Console& inner_;
  SessionPort& port_;
  int asker_ = 0;
  bool inner_scan_due_ = false;  // the console's extended key has its scan code to come
};

// Opens the session port on address and shares the console through it: the
// port's sockets join every wait, the line's bytes go to its clients. False
// with *error when it cannot listen.
bool ShareSession(const std::string& address, const std::string& password_hash, std::string* error);
// The shared console and its port, or nullptr when the session is not shared.
SharedConsole* SharedSession();
SessionPort* SharedSessionPort();
// Says on the bottom line who joined, left or was dropped since the last
// call; the main loop calls it while idle.
void ShowSessionPortNews();
// Closes the port and gives the console back.
void EndSharedSession();

}  // namespace qv
