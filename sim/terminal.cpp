#include "sim/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace qv::sim {

struct StdioTerminal::Saved {
  termios attrs;
};

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

StdioTerminal::StdioTerminal(int in_fd, int out_fd) : in_(in_fd), out_(out_fd) {
  if (isatty(in_)) {
    saved_ = new Saved;
    if (tcgetattr(in_, &saved_->attrs) == 0) {
      termios raw = saved_->attrs;
      raw.c_iflag &=
          ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
      raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
      raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
      raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
      raw.c_cflag |= CS8;
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      restore_ = tcsetattr(in_, TCSANOW, &raw) == 0;
    }
  }
}

StdioTerminal::~StdioTerminal() {
  Flush();
  if (restore_) tcsetattr(in_, TCSANOW, &saved_->attrs);
  delete saved_;
}

int StdioTerminal::Read() {
  if (in_pos_ < in_len_) return static_cast<unsigned char>(in_buf_[in_pos_++]);
  Flush();
  for (;;) {
    ssize_t n = ::read(in_, in_buf_, sizeof in_buf_);
    if (n > 0) {
      in_len_ = static_cast<int>(n);
      in_pos_ = 1;
      return static_cast<unsigned char>(in_buf_[0]);
    }
    if (n < 0 && errno == EINTR && !g_hangup_requested) continue;
    return -1;
  }
}

void StdioTerminal::Write(std::string_view bytes) {
  out_buf_.append(bytes);
  if (out_buf_.size() > 8192) Flush();
}

void StdioTerminal::Flush() {
  if (out_buf_.empty()) return;
  WriteAll(out_, out_buf_);
  out_buf_.clear();
}

}  // namespace qv::sim
