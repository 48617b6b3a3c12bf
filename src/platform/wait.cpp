#include "platform/wait.h"

#include <poll.h>

#include "platform/console.h"

namespace qv {

namespace {
int line_fd = -1;
}

void SetLineWaitFd(int fd) {
  line_fd = fd;
}

void WaitForInput(int timeout_ms) {
  pollfd fds[2];
  nfds_t n = 0;
  if (int kb = Con().InputFd(); kb >= 0) fds[n++] = {kb, POLLIN, 0};
  if (line_fd >= 0) fds[n++] = {line_fd, POLLIN, 0};
  if (n == 0) return;
  // A signal (a terminal resize among them) ends the wait early; callers
  // look at the keyboard and the line again in any case.
  poll(fds, n, timeout_ms);
}

}  // namespace qv
