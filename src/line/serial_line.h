#pragma once
// The line side of a UART: what stands on the other end of the serial port's
// wires. SerialDevice is a tty device through termios (raw, local, no hang-up
// on close); tests put other wires behind the UART.
#include <termios.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// Rate and character format of a line. rate 0: unknown.
struct LineFormat {
  uint32_t rate = 0;
  int data_bits = 8;  // 5 to 8
  char parity = 'N';  // 'N', 'E', 'O', 'M' (mark), 'S' (space)
  int stop_bits = 1;  // 1 or 2
  bool operator==(const LineFormat&) const = default;
};

// Line-status error bits of a received character, as a UART reports them.
inline constexpr uint8_t kOverrunError = 0x02, kParityError = 0x04, kFramingError = 0x08,
                         kBreakSeen = 0x10;

// A received character that came with an error: its place in the batch
// Receive returned, and its error bits.
struct WireError {
  uint32_t at;
  uint8_t bits;
};

class SerialWire {
 public:
  virtual ~SerialWire() = default;
  // Descriptor to poll() for arriving bytes and for room to send; -1: none.
  virtual int Fd() const = 0;
  // Never blocks: bytes that arrived (> 0), 0 when none, -1 once the line is
  // gone (hang-up, device unplugged). errors() lists the damaged ones.
  virtual long Receive(uint8_t* bytes, size_t size) = 0;
  const std::vector<WireError>& errors() const { return errors_; }
  // Puts one byte on the line; false while the line cannot take it yet.
  virtual bool Transmit(uint8_t byte) = 0;
  // Waits at most ms until Transmit may take a byte again.
  virtual void AwaitTransmit(int ms) = 0;
  // The line's rate and format as they are now.
  virtual LineFormat Format() const = 0;
  // False (with failure() telling why) when the line refuses the format.
  virtual bool SetFormat(const LineFormat& format) = 0;
  // Raises or drops DTR and RTS.
  virtual void SetModemControl(bool dtr, bool rts) = 0;
  // Modem status lines in the UART's bits: CTS 0x10, DSR 0x20, RI 0x40, DCD 0x80.
  virtual uint8_t ModemStatus() = 0;
  // Why the last SetFormat failed.
  const std::string& failure() const { return failure_; }

 protected:
  std::vector<WireError> errors_;
  std::string failure_;
};

// A tty device, raw, with damaged characters marked by the system (PARMRK)
// and read back as errors (a pty, which damages nothing, is read unmarked). It keeps the device
// locked (flock, TIOCEXCL) while open. Release puts the device's line discipline back as it was
// found, keeps HUPCL off so that DTR stays up, and lets go of the device.
class SerialDevice : public SerialWire {
 public:
  SerialDevice(int fd, const termios& found, std::string name);
  ~SerialDevice() override { Release(); }
  SerialDevice(const SerialDevice&) = delete;
  SerialDevice& operator=(const SerialDevice&) = delete;

  int Fd() const override { return ended_ ? -1 : fd_; }
  long Receive(uint8_t* bytes, size_t size) override;
  bool Transmit(uint8_t byte) override;
  void AwaitTransmit(int ms) override;
  LineFormat Format() const override;
  bool SetFormat(const LineFormat& format) override;
  void SetModemControl(bool dtr, bool rts) override;
  uint8_t ModemStatus() override;
  void Release();
  // Whether the system marks damaged characters (PARMRK) in what is read.
  void set_marks(bool marks) { marks_ = marks; }

 private:
  int fd_;
  termios found_;
  std::string name_;
  bool parity_;  // a damaged character is a parity error rather than framing
  bool marks_ = true;
  bool ended_ = false;
  uint8_t carry_[2] = {};  // a mark sequence cut by the end of a read
  int carried_ = 0;
};

// The termios speed for a rate (11 stands for 115200), or 0 when there is none.
unsigned SerialSpeed(int32_t baud);

// Opens a tty device for the line `address` (for messages): exclusive, raw,
// rate and format as found. On failure nullptr and *error says why: no such
// device, not a terminal device, held by another program.
std::unique_ptr<SerialDevice> OpenSerialDevice(const std::string& device,
                                               const std::string& address, std::string* error);

}  // namespace qv
