#include "support/telnet_test_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace qvtest {

namespace {

constexpr unsigned char kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250,
                        kSe = 240;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

TelnetTestClient::TelnetTestClient(int port, int receive_buffer) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (receive_buffer > 0)
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return;
  }
  fd_ = fd;
}

TelnetTestClient::~TelnetTestClient() {
  if (fd_ >= 0) close(fd_);
}

void TelnetTestClient::Send(const std::string& bytes) {
  if (fd_ >= 0) (void)!send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

bool TelnetTestClient::ReadNow() {
  if (fd_ < 0 || closed_) return false;
  char buf[65536];
  for (;;) {
    const ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      closed_ = true;
      return false;
    }
    if (n < 0) return true;
    raw_.append(buf, static_cast<size_t>(n));
    for (ssize_t i = 0; i < n; ++i) Decode(static_cast<unsigned char>(buf[i]));
  }
}

bool TelnetTestClient::ReadUntil(const std::function<void()>& serve, const std::string& text,
                                 int timeout_ms) {
  const int64_t deadline = NowMs() + timeout_ms;
  for (;;) {
    serve();
    const bool open = ReadNow();
    if (data_.find(text) != std::string::npos) return true;
    if (!open || NowMs() > deadline) return false;
    pollfd p{fd_, POLLIN, 0};
    poll(&p, 1, 5);
  }
}

bool TelnetTestClient::ReadUntilClosed(const std::function<void()>& serve, int timeout_ms) {
  const int64_t deadline = NowMs() + timeout_ms;
  for (;;) {
    serve();
    if (!ReadNow()) return closed_;
    if (NowMs() > deadline) return false;
    pollfd p{fd_, POLLIN, 0};
    poll(&p, 1, 5);
  }
}

void TelnetTestClient::Decode(unsigned char b) {
  switch (state_) {
    case 0:
      if (b == kIac) {
        state_ = 1;
      } else if (!(after_cr_ && b == 0)) {
        data_.push_back(static_cast<char>(b));
      }
      after_cr_ = b == '\r';
      return;
    case 1:
      state_ = 0;
      if (b == kIac) {
        data_.push_back(static_cast<char>(b));
      } else if (b >= kWill) {
        verb_ = b;
        state_ = 2;
      } else if (b == kSb) {
        state_ = 3;
      }
      return;
    case 2:
      state_ = 0;
      Answer(verb_, b);
      return;
    case 3:
      if (b == kIac) state_ = 4;
      return;
    case 4:
      state_ = b == kSe ? 0 : 3;
      return;
  }
}

void TelnetTestClient::Answer(unsigned char verb, unsigned char option) {
  const bool ask_me = verb == kDo || verb == kDont;
  bool& done = answered_[ask_me ? 0 : 1][option];
  if (done || verb == kDont || verb == kWont) return;
  done = true;
  const bool agree =
      ask_me ? (option == 0 || option == 3) : (option == 0 || option == 1 || option == 3);
  const unsigned char reply = ask_me ? (agree ? kWill : kWont) : (agree ? kDo : kDont);
  Send(std::string{static_cast<char>(kIac), static_cast<char>(reply), static_cast<char>(option)});
}

}  // namespace qvtest
