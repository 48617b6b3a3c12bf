#include "program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace qvtest {

namespace {

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ProgramPipe::ProgramPipe(const std::string& dir, const std::vector<std::string>& argv,
                         bool terminal) {
  signal(SIGPIPE, SIG_IGN);
  auto exec = [&] {
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  };
  if (terminal) {
    winsize size{25, 80, 0, 0};
    int master = -1;
    pid_ = forkpty(&master, nullptr, nullptr, &size);
    if (pid_ == 0) {
      setenv("TERM", "vt100", 1);
      exec();
    }
    in_ = master;
    out_ = dup(master);
    return;
  }
  int to_child[2], from_child[2];
  if (pipe(to_child) != 0 || pipe(from_child) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(to_child[0], 0);
    dup2(from_child[1], 1);
    dup2(from_child[1], 2);
    close(to_child[1]);
    close(from_child[0]);
    exec();
  }
  close(to_child[0]);
  close(from_child[1]);
  in_ = to_child[1];
  out_ = from_child[0];
}

void ProgramPipe::Append(const char* data, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    char c = data[i];
    if (!escape_.empty()) {
      escape_ += c;
      // CSI sequences end at a letter; others after their second byte.
      bool csi = escape_.size() > 1 && escape_[1] == '[';
      if ((csi && escape_.size() > 2 && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) ||
          (!csi && escape_.size() >= 2 && escape_[1] != '['))
        escape_.clear();
      continue;
    }
    if (c == 27) {
      escape_ = c;
      continue;
    }
    if (c == '\r' || c == 14 || c == 15) continue;
    output_ += c;
  }
}

ProgramPipe::~ProgramPipe() {
  // Wait reaps a child that has ended (by a signal, too) and forgets its pid:
  // only one still running is killed, never pid -1 (every process).
  if (pid_ > 0 && Wait(0) == -1 && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
}

void ProgramPipe::Send(const std::string& keys) {
  if (in_ >= 0 && write(in_, keys.data(), keys.size()) < 0) {
  }
}

bool ProgramPipe::ReadSome(int wait_ms) {
  if (ended_) return false;
  pollfd p{out_, POLLIN, 0};
  if (poll(&p, 1, wait_ms) <= 0) return wait_ms > 0;
  char buf[4096];
  ssize_t n = read(out_, buf, sizeof buf);
  if (n <= 0) {
    ended_ = true;
    return false;
  }
  Append(buf, static_cast<size_t>(n));
  return true;
}

bool ProgramPipe::Expect(const std::string& text, int timeout_ms) {
  const int64_t deadline = NowMs() + timeout_ms;
  for (;;) {
    size_t at = output_.find(text, matched_);
    if (at != std::string::npos) {
      matched_ = at + text.size();
      return true;
    }
    int64_t left = deadline - NowMs();
    if (left <= 0 || !ReadSome(static_cast<int>(std::min<int64_t>(left, 100)))) {
      at = output_.find(text, matched_);
      if (at == std::string::npos) return false;
      matched_ = at + text.size();
      return true;
    }
  }
}

void ProgramPipe::Settle(int quiet_ms, int timeout_ms) {
  const int64_t deadline = NowMs() + timeout_ms;
  size_t seen = output_.size();
  int64_t quiet_since = NowMs();
  while (NowMs() < deadline && NowMs() - quiet_since < quiet_ms) {
    if (!ReadSome(50)) return;
    if (output_.size() != seen) seen = output_.size(), quiet_since = NowMs();
  }
}

int ProgramPipe::Wait(int timeout_ms) {
  if (pid_ <= 0) return -1;
  const int64_t deadline = NowMs() + timeout_ms;
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      while (ReadSome(0)) {
      }
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (NowMs() >= deadline) return -1;
    ReadSome(20);
  }
}

}  // namespace qvtest
