#include "platform/termination.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace qv {

namespace {

volatile sig_atomic_t requested = 0;
SignalRestoreFn restore_fn = nullptr;
// Self-pipe: the handler writes a byte so that a poll() already under way, or
// about to start, wakes up.
int wake_pipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int sig) {
  if (!requested) {
    requested = 1;
    if (wake_pipe[1] >= 0) {
      char b = 1;
      ssize_t ignored = write(wake_pipe[1], &b, 1);
      (void)ignored;
    }
    return;
  }
  if (restore_fn) restore_fn();
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

void InstallTerminationHandlers() {
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;
  }
  struct sigaction sa {};
  sa.sa_handler = OnTerminationSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked read or poll returns and sees the request
  for (int sig : {SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

bool TerminationRequested() {
  return requested != 0;
}

void RequestTermination() {
  requested = 1;
}

void ResetTermination() {
  requested = 0;
  char drain[16];
  while (wake_pipe[0] >= 0 && read(wake_pipe[0], drain, sizeof drain) > 0) {
  }
}

int TerminationWakeFd() {
  return wake_pipe[0];
}

void SetSignalRestore(SignalRestoreFn fn) {
  restore_fn = fn;
}

}  // namespace qv
