#include "terminal_sessions.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace qvtest {

namespace {

constexpr int kPollMs = 50;

}  // namespace

std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool PollUntil(int timeout_ms, const std::function<bool()>& pred) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    usleep(kPollMs * 1000);
  }
}

TerminalSessions::TerminalSessions(const std::string& dir)
    : dir_(dir),
      tmux_("env -u TMUX tmux -f " + ShellQuote(dir + "/tmux.conf") + " -S " +
            ShellQuote(dir + "/tmux.sock")) {
  // No status bar, so that all 25 rows are the program's; the screen of a
  // program that has ended stays.
  std::ofstream(dir + "/tmux.conf") << "set -g status off\nset -g remain-on-exit on\n";
  // A session that outlives the programs keeps the server until the test is over.
  Run("new-session -d -s keep -x 80 -y 25 'sleep 600'");
}

TerminalSessions::~TerminalSessions() {
  Run("kill-server");
}

std::string TerminalSessions::Run(const std::string& args) const {
  std::string out;
  if (std::FILE* p = popen((tmux_ + " " + args + " 2>&1").c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

void TerminalSessions::Start(const std::string& name, const std::string& command) {
  const std::string shell = "cd " + ShellQuote(dir_) + " && sh -c " +
                            ShellQuote("echo $$ > " + name + ".pid; exec " + command) +
                            "; echo $? > " + name + ".status";
  Run("new-session -d -s " + name + " -x 80 -y 25 " + ShellQuote(shell));
}

void TerminalSessions::Keys(const std::string& name, const std::string& keys) {
  Run("send-keys -t " + name + " " + keys);
}

void TerminalSessions::Type(const std::string& name, const std::string& text) {
  Run("send-keys -t " + name + " -l " + ShellQuote(text));
}

std::string TerminalSessions::Screen(const std::string& name) const {
  return Run("capture-pane -p -t " + name);
}

bool TerminalSessions::WaitFor(const std::string& name, const std::string& text,
                               int timeout_ms) const {
  return PollUntil(timeout_ms, [&] { return Screen(name).find(text) != std::string::npos; });
}

int TerminalSessions::WaitExit(const std::string& name, int timeout_ms) const {
  std::string status;
  PollUntil(timeout_ms, [&] {
    status = FileBytes(dir_ + "/" + name + ".status");
    return !status.empty() && status.back() == '\n';
  });
  return status.empty() ? -1 : std::atoi(status.c_str());
}

int TerminalSessions::Pid(const std::string& name) const {
  std::string pid;
  PollUntil(5000, [&] {
    pid = FileBytes(dir_ + "/" + name + ".pid");
    return !pid.empty() && pid.back() == '\n';
  });
  return std::atoi(pid.c_str());
}

int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

}  // namespace qvtest
