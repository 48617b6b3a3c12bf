#include "line/exec_line.h"

#include <dirent.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "line/transports.h"

extern char** environ;

namespace qv {

namespace {

constexpr int kHangUpGraceMs = 2000;

// The environment for the child: ours with TERM=ansi. Built before fork so
// that the child only calls async-signal-safe functions.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    if (std::strncmp(*e, "TERM=", 5) != 0) env.emplace_back(*e);
  }
  env.emplace_back("TERM=ansi");
  return env;
}

// True while a process of the group is still running (zombies, which their
// new parent has yet to reap, do not count).
bool GroupRunning(pid_t group) {
  if (kill(-group, 0) != 0) return false;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return true;
  bool running = false;
  while (dirent* e = readdir(proc)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    char path[300];
    std::snprintf(path, sizeof path, "/proc/%s/stat", e->d_name);
    std::FILE* f = std::fopen(path, "r");
    if (f == nullptr) continue;
    // pid (comm) state ppid pgrp; comm may hold blanks and parentheses.
    char line[512];
    char state = 0;
    int pgrp = 0;
    if (std::fgets(line, sizeof line, f)) {
      const char* close = std::strrchr(line, ')');
      running = close && std::sscanf(close + 1, " %c %*d %d", &state, &pgrp) == 2 &&
                pgrp == group && state != 'Z' && state != 'X';
    }
    std::fclose(f);
    if (running) break;
  }
  closedir(proc);
  return running;
}

// The shell's own children (the game it started) outlive it on a hang-up
// while they save their work: wait, within the grace time, until the whole
// process group has gone, then end what is left of it.
void WaitForGroup(pid_t group) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangUpGraceMs);
  while (GroupRunning(group)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(-group, SIGKILL);
      return;
    }
    usleep(5000);
  }
}

}  // namespace

bool ExecLine::Reap(int timeout_ms) {
  if (child_ < 0) return true;
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child_, 0));
  for (;;) {
    pid_t r = waitpid(child_, &status_, WNOHANG);
    if (r == child_ || (r < 0 && errno != EINTR)) {
      child_ = -1;
      break;
    }
    if (r < 0) continue;
    if (timeout_ms <= 0) break;
    // Wait for the child's exit as an event, not for time.
    pollfd p{pidfd, POLLIN, 0};
    if (pidfd < 0 || poll(&p, 1, timeout_ms) <= 0) timeout_ms = 0;
  }
  if (pidfd >= 0) close(pidfd);
  return child_ < 0;
}

void ExecLine::Stop() {
  const pid_t group = child_;  // the child leads its own session and process group
  if (child_ >= 0 && !Reap(0)) {
    kill(-child_, SIGHUP);
    kill(child_, SIGHUP);
    if (!Reap(kHangUpGraceMs)) {
      kill(-child_, SIGKILL);
      kill(child_, SIGKILL);
      while (child_ >= 0 && !Reap(kHangUpGraceMs)) {
      }
    }
  }
  if (group > 0) WaitForGroup(group);
}

void ExecLine::OnEnded() {
  // The child closed its terminal: it has ended or is about to.
  const pid_t group = child_;
  if (!Reap(kHangUpGraceMs)) Stop();
  if (group > 0) WaitForGroup(group);
}

void ExecLine::Release() {
  CloseFd();  // the terminal hangs up
  Stop();
}

std::unique_ptr<Line> OpenExecLine(const std::string& command, const std::string& address,
                                   std::string* error) {
  std::vector<std::string> env = ChildEnvironment();
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string cmd = command;
  char sh[] = "sh", dash_c[] = "-c";
  char* argv[] = {sh, dash_c, cmd.data(), nullptr};

  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) {
    *error = "Cannot start a terminal for line \"" + address + "\": " + std::strerror(errno) + ".";
    return nullptr;
  }
  if (pid == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    execve("/bin/sh", argv, envp.data());
    _exit(127);
  }
  auto line = std::make_unique<ExecLine>(master, pid);
  if (!MakeNonBlocking(master)) {
    *error =
        "Cannot set up the terminal for line \"" + address + "\": " + std::strerror(errno) + ".";
    return nullptr;  // the line's destructor stops the child
  }
  return line;
}

}  // namespace qv
