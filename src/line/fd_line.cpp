#include "line/fd_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace qv {

bool MakeNonBlocking(int fd) {
  int fl = fcntl(fd, F_GETFL);
  if (fl < 0 || fcntl(fd, F_SETFL, fl | O_NONBLOCK) < 0) return false;
  int fdf = fcntl(fd, F_GETFD);
  return fdf >= 0 && fcntl(fd, F_SETFD, fdf | FD_CLOEXEC) == 0;
}

long ReadSome(int fd, uint8_t* buf, size_t size, bool socket) {
  if (size == 0) return 0;
  for (;;) {
    ssize_t n = socket ? recv(fd, buf, size, 0) : read(fd, buf, size);
    if (n > 0) return static_cast<long>(n);
    if (n == 0) return -1;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;  // EIO from a pty whose other side closed, ECONNRESET, ...
  }
}

namespace {

// Waits until fd takes more bytes. False when it never will.
bool WaitWritable(int fd) {
  pollfd p{fd, POLLOUT, 0};
  for (;;) {
    int r = poll(&p, 1, -1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (p.revents & POLLOUT) return true;
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
  }
}

}  // namespace

bool WriteAll(int fd, const uint8_t* buf, size_t size, bool socket) {
  while (size > 0) {
    ssize_t n = socket ? send(fd, buf, size, MSG_NOSIGNAL) : write(fd, buf, size);
    if (n > 0) {
      buf += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitWritable(fd)) return false;
      continue;
    }
    return false;
  }
  return true;
}

long FdLine::RawRead(uint8_t* buf, size_t size) {
  if (ended_ || fd_ < 0) return -1;
  long n = ReadSome(fd_, buf, size, socket_);
  if (n < 0) {
    ended_ = true;
    OnEnded();
  }
  return n;
}

bool FdLine::RawWrite(const uint8_t* buf, size_t size) {
  if (ended_ || write_failed_ || fd_ < 0) return false;
  if (!WriteAll(fd_, buf, size, socket_)) write_failed_ = true;
  return !write_failed_;
}

long FdLine::Read(uint8_t* buf, size_t size) {
  return RawRead(buf, size);
}

bool FdLine::Write(const uint8_t* buf, size_t size) {
  return RawWrite(buf, size);
}

void FdLine::CloseFd() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  ended_ = true;
}

}  // namespace qv
