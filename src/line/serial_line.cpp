#include "line/serial_line.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/clock.h"

namespace qv {

namespace {

struct SpeedRow {
  uint32_t rate;
  speed_t speed;
};
constexpr SpeedRow kSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},     {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400},
};

uint32_t RateOf(speed_t speed) {
  for (const SpeedRow& r : kSpeeds)
    if (r.speed == speed) return r.rate;
  return 0;
}

// Raw bytes both ways, damaged characters marked (marks: a line that can
// damage them), no flow control, no carrier, no hang-up on close. Rate and
// character format stay.
void MakeRaw(termios* t, bool marks) {
  t->c_iflag &= ~(IGNBRK | BRKINT | IGNPAR | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY |
                  PARMRK | INPCK);
  if (marks) t->c_iflag |= PARMRK | INPCK;
  t->c_oflag &= ~OPOST;
  t->c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t->c_cflag |= CLOCAL | CREAD;
  t->c_cflag &= ~(HUPCL | CRTSCTS);
  // With O_NONBLOCK: EAGAIN when nothing is there, 0 only on hang-up.
  t->c_cc[VMIN] = 1;
  t->c_cc[VTIME] = 0;
}

// The process that holds a UUCP lock file on the device, or 0.
pid_t LockFileHolder(const std::string& device) {
  const std::string base = device.substr(device.rfind('/') + 1);
  for (const char* dir : {"/var/lock/LCK..", "/run/lock/LCK.."}) {
    std::ifstream in(dir + base);
    long pid = 0;
    if (!(in >> pid) || pid <= 0 || pid == getpid()) continue;
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) return static_cast<pid_t>(pid);
  }
  return 0;
}

// A pseudo-terminal's slave (Unix98 majors 136 to 143): no wire, so no
// character ever comes damaged, and unmarked input takes the system's
// fastest path.
bool IsPty(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 &&
         major(st.st_rdev) <= 143;
}

std::string Named(const std::string& device, const std::string& address) {
  return "Serial device " + device + " for line \"" + address + "\"";
}

}  // namespace

unsigned SerialSpeed(int32_t baud) {
  if (baud == 11) baud = 115200;
  for (const SpeedRow& r : kSpeeds)
    if (static_cast<int64_t>(r.rate) == baud) return r.speed;
  return 0;
}

SerialDevice::SerialDevice(int fd, const termios& found, std::string name)
    : fd_(fd), found_(found), name_(std::move(name)), parity_(found.c_cflag & PARENB) {}

// Marks as PARMRK writes them: FF FF is a data byte FF, FF 00 c a character
// c that came damaged (FF 00 00 a break as well).
long SerialDevice::Receive(uint8_t* bytes, size_t size) {
  errors_.clear();
  if (ended_ || size < 3) return ended_ ? -1 : 0;
  uint8_t raw[4096 + 2];
  std::memcpy(raw, carry_, carried_);
  const size_t want = std::min(size, sizeof raw) - carried_;
  ssize_t n = read(fd_, raw + carried_, want);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
  if (n <= 0) {  // end of file, EIO (hang-up, unplugged), ENODEV, ...
    ended_ = true;
    return -1;
  }
  if (!marks_) {
    std::memcpy(bytes, raw, static_cast<size_t>(n));
    return static_cast<long>(n);
  }
  const size_t end = carried_ + static_cast<size_t>(n);
  carried_ = 0;
  size_t out = 0;
  for (size_t i = 0; i < end;) {
    const void* mark = std::memchr(raw + i, 0xFF, end - i);
    const size_t plain = mark ? static_cast<const uint8_t*>(mark) - raw - i : end - i;
    std::memcpy(bytes + out, raw + i, plain);
    out += plain;
    i += plain;
    if (i == end) break;
    const size_t left = end - i;
    if (left >= 2 && raw[i + 1] == 0xFF) {
      bytes[out++] = 0xFF;
      i += 2;
    } else if (left >= 3 && raw[i + 1] == 0x00) {
      const uint8_t c = raw[i + 2];
      const uint8_t bits =
          c == 0 ? kBreakSeen | kFramingError : (parity_ ? kParityError : kFramingError);
      errors_.push_back({static_cast<uint32_t>(out), bits});
      bytes[out++] = c;
      i += 3;
    } else if (left < 3 && (left == 1 || raw[i + 1] == 0x00)) {
      std::memcpy(carry_, raw + i, left);  // the rest comes with the next read
      carried_ = static_cast<int>(left);
      break;
    } else {
      bytes[out++] = raw[i++];  // not a mark the system makes
    }
  }
  return static_cast<long>(out);
}

bool SerialDevice::Transmit(uint8_t byte) {
  if (ended_) return true;  // a gone line takes everything and keeps nothing
  for (;;) {
    ssize_t n = write(fd_, &byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    ended_ = true;
    return true;
  }
}

void SerialDevice::AwaitTransmit(int ms) {
  pollfd p{fd_, POLLOUT, 0};
  if (ended_ || poll(&p, 1, ms) == 0) GetClock().NothingToWaitFor(ms);
}

LineFormat SerialDevice::Format() const {
  termios t;
  LineFormat f;
  if (tcgetattr(fd_, &t) != 0) return f;
  f.rate = RateOf(cfgetospeed(&t));
  switch (t.c_cflag & CSIZE) {
    case CS5:
      f.data_bits = 5;
      break;
    case CS6:
      f.data_bits = 6;
      break;
    case CS7:
      f.data_bits = 7;
      break;
    default:
      f.data_bits = 8;
  }
  if (t.c_cflag & PARENB) {
    const bool odd = t.c_cflag & PARODD;
    f.parity = (t.c_cflag & CMSPAR) ? (odd ? 'M' : 'S') : (odd ? 'O' : 'E');
  }
  f.stop_bits = (t.c_cflag & CSTOPB) ? 2 : 1;
  return f;
}

bool SerialDevice::SetFormat(const LineFormat& f) {
  termios t;
  const speed_t speed = SerialSpeed(static_cast<int32_t>(f.rate));
  if (speed == 0) {
    failure_ = name_ + " has no rate " + std::to_string(f.rate) + " baud";
    return false;
  }
  if (tcgetattr(fd_, &t) != 0) {
    failure_ = name_ + ": " + std::strerror(errno);
    return false;
  }
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  t.c_cflag |= kSizes[std::clamp(f.data_bits, 5, 8) - 5];
  if (f.parity != 'N') t.c_cflag |= PARENB;
  if (f.parity == 'O' || f.parity == 'M') t.c_cflag |= PARODD;
  if (f.parity == 'M' || f.parity == 'S') t.c_cflag |= CMSPAR;
  if (f.stop_bits == 2) t.c_cflag |= CSTOPB;
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  // tcsetattr succeeds when any of the changes was made: read them back.
  termios now;
  if (tcsetattr(fd_, TCSANOW, &t) != 0 || tcgetattr(fd_, &now) != 0 || cfgetospeed(&now) != speed) {
    failure_ = name_ + " refuses the rate " + std::to_string(f.rate) + " baud";
    return false;
  }
  parity_ = f.parity != 'N';
  return true;
}

void SerialDevice::SetModemControl(bool dtr, bool rts) {
  if (ended_) return;
  int on = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
  int off = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
  if (on) ioctl(fd_, TIOCMBIS, &on);  // a pty has no modem lines: no effect
  if (off) ioctl(fd_, TIOCMBIC, &off);
}

uint8_t SerialDevice::ModemStatus() {
  int m = 0;
  if (ended_) return 0;
  if (ioctl(fd_, TIOCMGET, &m) != 0) return 0xB0;  // a pty: always connected
  return static_cast<uint8_t>(((m & TIOCM_CTS) ? 0x10 : 0) | ((m & TIOCM_DSR) ? 0x20 : 0) |
                              ((m & TIOCM_RI) ? 0x40 : 0) | ((m & TIOCM_CD) ? 0x80 : 0));
}

void SerialDevice::Release() {
  if (fd_ < 0) return;
  termios t;
  if (!ended_ && tcgetattr(fd_, &t) == 0) {
    // The line discipline as found; the line's rate and format as they are
    // now, and never a hang-up on close.
    found_.c_cflag = t.c_cflag & ~HUPCL;
    cfsetispeed(&found_, cfgetispeed(&t));
    cfsetospeed(&found_, cfgetospeed(&t));
    tcsetattr(fd_, TCSANOW, &found_);
  }
  ioctl(fd_, TIOCNXCL);
  flock(fd_, LOCK_UN);
  close(fd_);
  fd_ = -1;
  ended_ = true;
}

std::unique_ptr<SerialDevice> OpenSerialDevice(const std::string& device,
                                               const std::string& address, std::string* error) {
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = errno == EBUSY ? Named(device, address) + " is held by another program."
                            : "Cannot open serial device " + device + " for line \"" + address +
                                  "\": " + std::strerror(errno) + ".";
    return nullptr;
  }
  termios found;
  if (tcgetattr(fd, &found) != 0) {
    *error = Named(device, address) + " is not a terminal device: " + std::strerror(errno) + ".";
    close(fd);
    return nullptr;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    *error = Named(device, address) + " is held by another program.";
    close(fd);
    return nullptr;
  }
  if (pid_t holder = LockFileHolder(device)) {
    *error = Named(device, address) + " is held by another program (process " +
             std::to_string(holder) + ").";
    close(fd);
    return nullptr;
  }
  termios raw = found;
  const bool marks = !IsPty(fd);
  MakeRaw(&raw, marks);
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    *error = "Cannot set up serial device " + device + " for line \"" + address +
             "\": " + std::strerror(errno) + ".";
    close(fd);
    return nullptr;
  }
  ioctl(fd, TIOCEXCL);
  auto d = std::make_unique<SerialDevice>(fd, found, "Serial device " + device);
  d->set_marks(marks);
  return d;
}

}  // namespace qv
