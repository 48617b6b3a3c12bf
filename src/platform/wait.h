#pragma once
// Blocking until a key or a line byte may be waiting, so that idle loops use no
// CPU. The line registers its descriptor; the console gives its own.
#include <poll.h>

#include <vector>

namespace qv {

// Sets the line's descriptor (-1: none).
void SetLineWaitFd(int fd);
// Sends what the line has queued as far as it goes; true while some is left.
using LineFlushFn = bool (*)();
// Sets the line's flush (nullptr: none). While output is queued, a wait also
// wakes when the line takes more, and flushes it.
void SetLineFlush(LineFlushFn fn);

// Other descriptors every wait for input includes (the shared session
// port's sockets): add appends them, service runs after the wait when any of
// them is ready. nullptr: none.
using WaitFdsFn = void (*)(std::vector<pollfd>* fds);
using WaitServiceFn = void (*)();
void SetWaitService(WaitFdsFn add, WaitServiceFn service);

// Blocks until fd is ready for events (true), or a key may be waiting, or
// termination is requested, for at most timeout_ms (false).
bool WaitForFdOrKey(int fd, short events, int timeout_ms);

// Blocks in poll() on the keyboard and the line for at most timeout_ms
// (negative: no limit). Returns at once when neither has a descriptor, as with
// scripted lines and queued keys in tests; the clock is told of the wait.
void WaitForInput(int timeout_ms);

}  // namespace qv
