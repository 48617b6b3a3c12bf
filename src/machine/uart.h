#pragma once
// A UART of the 8250 family as the driver sees it through its eight
// registers: 8250 (no scratch register), 16450 (scratch register), 16550
// (16-byte FIFOs, trigger levels, FIFO bits in interrupt identification).
// Its line side is a SerialWire: the divisor and line control become the
// wire's rate and format, DTR and RTS of modem control its modem lines.
//
// Characters the wire delivered wait in `rx_` as if they had all arrived; the
// receiver hands them out one by one, each with its error bits, so one
// interrupt drains what the wire gave. A wire that cannot take a byte keeps
// the transmitter busy.
#include <cstdint>
#include <memory>
#include <string>

#include "line/serial_line.h"

namespace qv {

enum class UartKind { k8250, k16450, k16550 };

class Uart {
 public:
  // Register bits.
  static constexpr uint8_t kDataReady = 0x01, kHoldingEmpty = 0x20, kShifterEmpty = 0x40;
  static constexpr uint8_t kDlab = 0x80, kOut2 = 0x08;

  Uart(UartKind kind, std::unique_ptr<SerialWire> wire);

  // Reads register offset (0 to 7), as an IN from Base + offset.
  uint8_t In(int offset) {
    if (offset == 5 && rx_at_ != error_at_ && tx_count_ == 0 && !gone_)
      return rx_at_ < rx_end_ ? kDataReady | kHoldingEmpty | kShifterEmpty
                              : kHoldingEmpty | kShifterEmpty;
    if (offset == 0 && !(lcr_ & kDlab) && rx_at_ < rx_end_ && rx_at_ != error_at_ && !gone_)
      return rx_[rx_at_++];
    return InSlow(offset);
  }
  void Out(int offset, uint8_t value);

  // The interrupt output as the bus sees it: a pending interrupt, gated by OUT2.
  bool Interrupting();
  // Takes what the wire delivered when the receiver has nothing left, and
  // moves waiting bytes to the wire. False once the wire is gone: then every
  // register reads 0xFF, as a port with no UART.
  bool Service();
  // Moves waiting bytes to the wire, as far as it takes them.
  void Flush();
  // True while the transmitter holds bytes the wire did not take.
  bool Sending() const { return tx_count_ > 0; }
  int Fd() const { return gone_ ? -1 : wire_->Fd(); }
  // Why the wire refused the format the driver set last, or "".
  const std::string& fault() const { return fault_; }
  SerialWire& wire() { return *wire_; }

 private:
  static constexpr int kRxChunk = 4096;
  static constexpr int kFifo = 16;

  uint8_t InSlow(int offset);
  uint8_t LineStatus();
  uint8_t Identification(bool reading);
  uint8_t ReceiveByte();
  void Transmit(uint8_t byte);
  void MoveToWire();
  void ApplyFormat();
  bool Fifo() const { return kind_ == UartKind::k16550 && (fcr_ & 1); }
  int Waiting() const { return rx_end_ - rx_at_; }

  UartKind kind_;
  std::unique_ptr<SerialWire> wire_;
  bool gone_ = false;
  uint8_t ier_ = 0, lcr_ = 0, mcr_ = 0, fcr_ = 0, scr_ = 0, dll_ = 0, dlm_ = 0;
  // Receiver: rx_[rx_at_, rx_end_) waiting; the character at error_at_ (or
  // none: -1) came damaged with error_bits_; error_next_ indexes the rest.
  uint8_t rx_[kRxChunk];
  int rx_at_ = 0, rx_end_ = 0, error_at_ = -1;
  uint8_t error_bits_ = 0;
  bool error_shown_ = false;  // line status has reported error_bits_
  size_t error_next_ = 0;
  // Transmitter: bytes not yet on the wire.
  uint8_t tx_[kFifo];
  int tx_count_ = 0;
  bool thre_pending_ = false;  // the holding-register-empty interrupt
  // What the wire was set to last, as (divisor, format bits).
  uint16_t set_divisor_ = 0;
  uint8_t set_format_ = 0;
  std::string fault_;
};

}  // namespace qv
