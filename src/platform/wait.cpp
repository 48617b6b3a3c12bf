#include "platform/wait.h"

#include <poll.h>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/termination.h"

namespace qv {

namespace {
int line_fd = -1;
LineFlushFn line_flush = nullptr;
WaitFdsFn service_fds = nullptr;
WaitServiceFn service_ready = nullptr;
}  // namespace

void SetWaitService(WaitFdsFn add, WaitServiceFn service) {
  service_fds = add;
  service_ready = service;
}

void SetLineWaitFd(int fd) {
  line_fd = fd;
}

void SetLineFlush(LineFlushFn fn) {
  line_flush = fn;
}

bool WaitForFdOrKey(int fd, short events, int timeout_ms) {
  if (TerminationRequested()) return false;
  pollfd fds[3] = {{fd, events, 0}};
  nfds_t n = 1;
  if (int kb = Con().InputFd(); kb >= 0) fds[n++] = {kb, POLLIN, 0};
  if (int wake = TerminationWakeFd(); wake >= 0) fds[n++] = {wake, POLLIN, 0};
  return poll(fds, n, timeout_ms) > 0 && fds[0].revents != 0;
}

void WaitForInput(int timeout_ms) {
  if (TerminationRequested()) return;
  std::vector<pollfd> fds;
  if (int kb = Con().InputFd(); kb >= 0) fds.push_back({kb, POLLIN, 0});
  int line = -1;
  if (line_fd >= 0) {
    const bool queued = line_flush && line_flush();
    line = static_cast<int>(fds.size());
    fds.push_back({line_fd, static_cast<short>(POLLIN | (queued ? POLLOUT : 0)), 0});
  }
  const size_t services = fds.size();
  if (service_fds) service_fds(&fds);
  if (fds.empty()) {
    if (timeout_ms > 0) GetClock().NothingToWaitFor(timeout_ms);
    return;
  }
  const size_t services_end = fds.size();
  if (int wake = TerminationWakeFd(); wake >= 0) fds.push_back({wake, POLLIN, 0});
  // A signal (a terminal resize among them) ends the wait early; callers
  // look at the keyboard and the line again in any case.
  if (poll(fds.data(), fds.size(), timeout_ms) <= 0) return;
  if (line >= 0 && (fds[line].revents & POLLOUT)) line_flush();
  for (size_t i = services; i < services_end; ++i)
    if (fds[i].revents != 0 && service_ready) {
      service_ready();
      break;
    }
}

}  // namespace qv
