#include "platform/wait.h"

#include <poll.h>

#include "platform/console.h"
#include "platform/termination.h"

namespace qv {

namespace {
int line_fd = -1;
}

void SetLineWaitFd(int fd) {
  line_fd = fd;
}

void WaitForInput(int timeout_ms) {
  pollfd fds[3];
  nfds_t n = 0;
  if (TerminationRequested()) return;
  if (int kb = Con().InputFd(); kb >= 0) fds[n++] = {kb, POLLIN, 0};
  if (line_fd >= 0) fds[n++] = {line_fd, POLLIN, 0};
  if (n == 0) return;
  if (int wake = TerminationWakeFd(); wake >= 0) fds[n++] = {wake, POLLIN, 0};
  // A signal (a terminal resize among them) ends the wait early; callers
  // look at the keyboard and the line again in any case.
  poll(fds, n, timeout_ms);
}

}  // namespace qv
