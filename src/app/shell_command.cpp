#include "app/shell_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/datafile_selection.h"
#include "platform/console.h"
#include "serial/async.h"
#include "session/game_state.h"
#include "session/primitives.h"

namespace qv {

namespace {

// Without pidfd_open (kernels before 5.3) the wait looks at the shell this
// often.
constexpr int kChildPollMs = 50;

// The shell's process, or the reason it could not be started.
struct Shell {
  pid_t pid = -1;
  int error = 0;
};

// In the child: the signal dispositions and mask a program expects.
void DefaultSignals() {
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGCHLD,
                  SIGWINCH, SIGXFSZ})
    signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Starts program on the inherited terminal. A failed exec sends its errno
// back through a close-on-exec pipe, so the caller knows the shell never ran.
Shell StartShell(const std::string& program) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return {-1, errno};
  const pid_t pid = fork();
  if (pid < 0) {
    const int error = errno;
    close(report[0]);
    close(report[1]);
    return {-1, error};
  }
  if (pid == 0) {
    close(report[0]);
    DefaultSignals();
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    const int error = errno;
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  int error = 0;
  ssize_t n;
  do {
    n = read(report[0], &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  close(report[0]);
  if (n == static_cast<ssize_t>(sizeof error)) {
    waitpid(pid, nullptr, 0);
    return {-1, error};
  }
  return {pid, 0};
}

// The line's descriptor while the ring has room for what it brings, else -1.
int LineFdWithRoom() {
  if (Port < 0 || Port >= kAsyncPorts) return -1;
  const BufferDef& b = Async[Port];
  if (b.Buffer_Used >= b.Buffer_Size) return -1;
  return Async_WaitFd(Port);
}

// Waits for the shell, moving what the line sends into the receive ring.
void WaitKeepingTheLine(pid_t pid) {
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  for (;;) {
    const pid_t r = waitpid(pid, nullptr, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) break;
    if (Port >= 0 && Port < kAsyncPorts) Async_Pump(Port);
    pollfd fds[2];
    nfds_t n = 0;
    if (pidfd >= 0) fds[n++] = {pidfd, POLLIN, 0};
    if (int fd = LineFdWithRoom(); fd >= 0) fds[n++] = {fd, POLLIN, 0};
    poll(fds, n, pidfd >= 0 ? -1 : kChildPollMs);
  }
  if (pidfd >= 0) close(pidfd);
}

// Keys meant for the shell (Ctrl-C, Ctrl-\) do not end this program while
// the shell runs, as with system().
class ShellSignals {
 public:
  ShellSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &int_);
    sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~ShellSignals() {
    sigaction(SIGINT, &int_, nullptr);
    sigaction(SIGQUIT, &quit_, nullptr);
  }
  ShellSignals(const ShellSignals&) = delete;
  ShellSignals& operator=(const ShellSignals&) = delete;

 private:
  struct sigaction int_ {};
  struct sigaction quit_ {};
};

// A shell with job control may leave its own process group in the
// terminal's foreground; the terminal comes back to this program's.
void TakeTerminalBack() {
  if (!isatty(STDIN_FILENO) || tcgetpgrp(STDIN_FILENO) == getpgrp()) return;
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  tcsetpgrp(STDIN_FILENO, getpgrp());
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

std::string ShellProgram() {
  for (const char* name : {"SHELL", "COMSPEC"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "/bin/sh";
}

void ShellDOS() {
  const std::unique_ptr<ScreenImage> screen = Con().SaveScreen();
  Con().ClrScr();
  AnsiPrint("1;33;40m");
  ConWrite("Type EXIT to return...\n");
  SaveData();
  AnsiPrint("0m");
  Con().Flush();
  const std::string program = ShellProgram();
  Shell shell;
  {
    ShellSignals signals;
    Con().Suspend();
    shell = StartShell(program);
    if (shell.pid > 0) WaitKeepingTheLine(shell.pid);
    TakeTerminalBack();
  }
  Con().RestoreScreen(*screen);
  Con().Resume();
  if (shell.pid < 0) {
    AnsiPrint("1;31m");
    ConPrintf("\nUnable to start the command shell %s: %s\n", program.c_str(),
              std::strerror(shell.error));
    AnsiPrint("0m");
  }
  Con().Flush();
}

}  // namespace qv
