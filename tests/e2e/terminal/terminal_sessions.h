#pragma once
// Programs in a real terminal: a tmux server of the test's own (its socket in
// the scratch directory) with one 80 x 25 session per program, so that two
// programs can run side by side and their exit statuses be read. (A single
// program without its status: tests/e2e/trade/tmux_screen.h.) Keys go in as a
// terminal's keyboard sends them (tmux key names: Left, DC, F3, ...), the
// screen is read as the terminal shows it. Every wait is a poll with a
// deadline.
#include <functional>
#include <string>

namespace qvtest {

class TerminalSessions {
 public:
  explicit TerminalSessions(const std::string& dir);
  ~TerminalSessions();
  TerminalSessions(const TerminalSessions&) = delete;
  TerminalSessions& operator=(const TerminalSessions&) = delete;

  // Runs command (a shell command) in dir in a new session called name. Its
  // pid goes to <name>.pid, its exit status to <name>.status; the screen
  // stays readable after it ends.
  void Start(const std::string& name, const std::string& command);
  // Keys by their tmux names, separated by blanks ("Left DC F3").
  void Keys(const std::string& name, const std::string& keys);
  // Text typed as it stands.
  void Type(const std::string& name, const std::string& text);
  std::string Screen(const std::string& name) const;
  // True once text shows on the screen, false after timeout_ms.
  bool WaitFor(const std::string& name, const std::string& text, int timeout_ms) const;
  // The program's exit status, or -1 when it has not ended within timeout_ms.
  int WaitExit(const std::string& name, int timeout_ms) const;
  // The process id of the program.
  int Pid(const std::string& name) const;

 private:
  std::string Run(const std::string& args) const;
  std::string dir_, tmux_;
};

// s in single quotes for the shell.
std::string ShellQuote(const std::string& s);
// A file's bytes, or "" when it cannot be read.
std::string FileBytes(const std::string& path);
// True once pred() holds, polled until timeout_ms have passed.
bool PollUntil(int timeout_ms, const std::function<bool()>& pred);
// A loopback port that nothing listens on now.
int FreePort();

}  // namespace qvtest
