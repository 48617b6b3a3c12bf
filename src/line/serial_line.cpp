#include "line/serial_line.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "line/transports.h"

namespace qv {

unsigned SerialSpeed(int32_t baud) {
  switch (baud) {
    case 110:
      return B110;
    case 150:
      return B150;
    case 300:
      return B300;
    case 600:
      return B600;
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 11:
    case 115200:
      return B115200;
    case 230400:
      return B230400;
    default:
      return 0;
  }
}

namespace {

// Raw bytes both ways, no flow control, no carrier, no hang-up on close.
void MakeRaw(termios* t, int32_t baud) {
  t->c_iflag &=
      ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
  t->c_oflag &= ~OPOST;
  t->c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t->c_cflag |= CLOCAL | CREAD;
  t->c_cflag &= ~(HUPCL | CRTSCTS);
  if (baud != 0) {
    t->c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
    t->c_cflag |= CS8;
    cfsetispeed(t, SerialSpeed(baud));
    cfsetospeed(t, SerialSpeed(baud));
  }
  // A read waits for one byte; with O_NONBLOCK that means EAGAIN when none is
  // there, and 0 only on hang-up.
  t->c_cc[VMIN] = 1;
  t->c_cc[VTIME] = 0;
}

}  // namespace

void SerialLine::Release() {
  if (fd() >= 0) {
    termios t;
    if (tcgetattr(fd(), &t) == 0 && (t.c_cflag & HUPCL)) {
      t.c_cflag &= ~HUPCL;
      tcsetattr(fd(), TCSANOW, &t);
    }
  }
  CloseFd();
}

std::unique_ptr<Line> OpenSerialLine(const std::string& device, int32_t baud,
                                     const std::string& address, std::string* error) {
  if (baud != 0 && SerialSpeed(baud) == 0) {
    *error = "Unsupported baud rate " + std::to_string(baud) + " for line \"" + address + "\".";
    return nullptr;
  }
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = "Cannot open serial device " + device + " for line \"" + address +
             "\": " + std::strerror(errno) + ".";
    return nullptr;
  }
  termios t;
  if (tcgetattr(fd, &t) != 0) {
    *error = "Serial device " + device + " for line \"" + address +
             "\" is not a terminal device: " + std::strerror(errno) + ".";
    close(fd);
    return nullptr;
  }
  MakeRaw(&t, baud);
  if (tcsetattr(fd, TCSANOW, &t) != 0) {
    *error = "Cannot set up serial device " + device + " for line \"" + address +
             "\": " + std::strerror(errno) + ".";
    close(fd);
    return nullptr;
  }
  return std::make_unique<SerialLine>(fd);
}

}  // namespace qv
