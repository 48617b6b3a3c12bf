#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "line/fd_line.h"
#include "line/transports.h"
#include "platform/console.h"
#include "platform/termination.h"
#include "platform/wait.h"

namespace qv {

namespace {

// Waits for a connection under way on fd, with the keyboard and the
// termination signals served: ESC or a signal cancels it (ECANCELED), other
// keys are dropped. 0 once connected, else the reason it failed.
int AwaitConnection(int fd) {
  for (;;) {
    if (TerminationRequested()) return ECANCELED;
    while (Con().KeyPressed())
      if (Con().ReadKey() == key::kEsc) return ECANCELED;
    if (!WaitForFdOrKey(fd, POLLOUT, -1)) continue;
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
    return err;
  }
}

}  // namespace

int ConnectTcp(const std::string& host, const std::string& port, const std::string& address,
               std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (int r = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); r != 0) {
    *error = "Cannot find host \"" + host + "\" for line \"" + address +
             "\": " + (r == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(r)) + ".";
    return -1;
  }
  int fd = -1, err = 0;
  LineOpenCancelled = false;
  for (addrinfo* ai = found; ai && fd < 0 && err != ECANCELED; ai = ai->ai_next) {
    fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
    if (fd < 0) {
      err = errno;
      continue;
    }
    err = connect(fd, ai->ai_addr, ai->ai_addrlen) == 0 ? 0 : errno;
    if (err == EINPROGRESS || err == EINTR) err = AwaitConnection(fd);
    if (err != 0) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  LineOpenCancelled = err == ECANCELED;
  if (fd < 0) {
    *error = "Cannot connect to " + host + " port " + port + " for line \"" + address +
             "\": " + (err == ECANCELED ? "cancelled" : std::strerror(err)) + ".";
    return -1;
  }
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // keys go out as typed
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
  if (!MakeNonBlocking(fd)) {
    *error =
        "Cannot set up the connection for line \"" + address + "\": " + std::strerror(errno) + ".";
    close(fd);
    return -1;
  }
  return fd;
}

std::unique_ptr<Line> OpenTcpLine(const std::string& host, const std::string& port,
                                  const std::string& address, std::string* error) {
  int fd = ConnectTcp(host, port, address, error);
  if (fd < 0) return nullptr;
  return std::make_unique<FdLine>(fd, true);
}

}  // namespace qv
