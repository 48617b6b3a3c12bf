#include "machine/uart.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

constexpr uint32_t kClockRate = 115200;  // the rate of divisor 1

// Line-control format bits of a line format, and back.
uint8_t FormatBits(const LineFormat& f) {
  uint8_t bits = static_cast<uint8_t>(std::clamp(f.data_bits, 5, 8) - 5);
  if (f.stop_bits == 2) bits |= 0x04;
  switch (f.parity) {
    case 'O':
      bits |= 0x08;
      break;
    case 'E':
      bits |= 0x18;
      break;
    case 'M':
      bits |= 0x28;
      break;
    case 'S':
      bits |= 0x38;
      break;
  }
  return bits;
}

LineFormat FormatOf(uint16_t divisor, uint8_t bits) {
  LineFormat f;
  f.rate = kClockRate / divisor;
  f.data_bits = (bits & 3) + 5;
  f.stop_bits = (bits & 0x04) ? 2 : 1;
  static constexpr char kParity[] = {'O', 'E', 'M', 'S'};
  if (bits & 0x08) f.parity = kParity[(bits >> 4) & 3];
  return f;
}

}  // namespace

Uart::Uart(UartKind kind, std::unique_ptr<SerialWire> wire) : kind_(kind), wire_(std::move(wire)) {
  // The registers as the program that had the line left them: its rate and
  // format, DTR and RTS up (the system raises them when the device opens).
  const LineFormat found = wire_->Format();
  const uint16_t divisor = found.rate > 0 && found.rate <= kClockRate
                               ? static_cast<uint16_t>(kClockRate / found.rate)
                               : 0;
  dll_ = static_cast<uint8_t>(divisor & 0xFF);
  dlm_ = static_cast<uint8_t>(divisor >> 8);
  lcr_ = FormatBits(found);
  mcr_ = 0x03;
  set_divisor_ = divisor;
  set_format_ = lcr_;
}

uint8_t Uart::InSlow(int offset) {
  if (gone_) return 0xFF;
  switch (offset) {
    case 0:
      return (lcr_ & kDlab) ? dll_ : ReceiveByte();
    case 1:
      return (lcr_ & kDlab) ? dlm_ : ier_;
    case 2:
      return Identification(true);
    case 3:
      return lcr_;
    case 4:
      return mcr_;
    case 5:
      return LineStatus();
    case 6:
      return wire_->ModemStatus();
    default:
      return kind_ == UartKind::k8250 ? 0xFF : scr_;  // the 8250 has no scratch register
  }
}

uint8_t Uart::LineStatus() {
  if (tx_count_ > 0) {
    MoveToWire();
    // A busy transmitter frees itself after a character's time at the rate.
    const int divisor = dlm_ << 8 | dll_;
    const int rate = divisor > 0 ? static_cast<int>(kClockRate) / divisor : 9600;
    if (tx_count_ > 0) wire_->AwaitTransmit(std::max(1, 10000 / std::max(rate, 1)));
    MoveToWire();
  }
  uint8_t lsr = Waiting() > 0 ? kDataReady : 0;
  if (tx_count_ == 0) lsr |= kHoldingEmpty | kShifterEmpty;
  if (rx_at_ == error_at_ && !error_shown_) {
    lsr |= error_bits_;
    error_shown_ = true;  // reading line status clears its error bits
  }
  return lsr;
}

uint8_t Uart::Identification(bool reading) {
  if (gone_) return 0xFF;
  const uint8_t fifo = Fifo() ? 0xC0 : 0;
  if ((ier_ & 4) && rx_at_ == error_at_ && !error_shown_) return fifo | 0x06;
  if ((ier_ & 1) && Waiting() > 0) {
    static constexpr int kTrigger[] = {1, 4, 8, 14};
    if (Fifo() && Waiting() < kTrigger[fcr_ >> 6]) return fifo | 0x0C;  // time-out
    return fifo | 0x04;
  }
  if ((ier_ & 2) && thre_pending_) {
    if (reading) thre_pending_ = false;
    return fifo | 0x02;
  }
  return fifo | 0x01;
}

// The next character; the damaged one it passes makes way for the next.
uint8_t Uart::ReceiveByte() {
  if (Waiting() == 0) return rx_end_ > 0 ? rx_[rx_end_ - 1] : 0;
  if (rx_at_ == error_at_) {
    const std::vector<WireError>& errors = wire_->errors();
    error_shown_ = false;
    error_at_ = -1;
    if (error_next_ < errors.size()) {
      error_at_ = static_cast<int>(errors[error_next_].at);
      error_bits_ = errors[error_next_++].bits;
    }
  }
  return rx_[rx_at_++];
}

void Uart::Out(int offset, uint8_t value) {
  if (gone_) return;
  switch (offset) {
    case 0:
      if (lcr_ & kDlab) {
        dll_ = value;
      } else {
        Transmit(value);
      }
      break;
    case 1:
      if (lcr_ & kDlab) {
        dlm_ = value;
        break;
      }
      // Enabling the transmit interrupt with the holding register empty
      // raises it at once.
      ier_ = value & 0x0F;
      if ((ier_ & 2) && tx_count_ == 0) thre_pending_ = true;
      break;
    case 2:
      if (kind_ != UartKind::k16550) break;
      fcr_ = (value & 1) ? value & 0xC9 : 0;
      for (int i = 0; (value & 2) && i < kFifo && Waiting() > 0; ++i) ReceiveByte();
      if (value & 4) tx_count_ = 0;
      break;
    case 3:
      lcr_ = value;
      if (!(value & kDlab)) ApplyFormat();
      break;
    case 4: {
      const uint8_t was = mcr_;
      mcr_ = value & 0x1F;
      if ((was ^ mcr_) & 3) wire_->SetModemControl(mcr_ & 1, mcr_ & 2);
      break;
    }
    case 7:
      scr_ = value;
      break;
  }
}

// The divisor and format go to the wire when they differ from what it was
// set to (or found with).
void Uart::ApplyFormat() {
  const uint16_t divisor = static_cast<uint16_t>(dlm_ << 8 | dll_);
  const uint8_t bits = lcr_ & 0x3F;
  if (divisor == 0 || (divisor == set_divisor_ && bits == set_format_)) return;
  set_divisor_ = divisor;
  set_format_ = bits;
  fault_.clear();
  if (!wire_->SetFormat(FormatOf(divisor, bits))) fault_ = wire_->failure();
}

void Uart::Transmit(uint8_t byte) {
  thre_pending_ = false;
  if (tx_count_ < (Fifo() ? kFifo : 1)) tx_[tx_count_++] = byte;  // else it is lost
  MoveToWire();
}

void Uart::MoveToWire() {
  if (tx_count_ == 0) return;
  int sent = 0;
  while (sent < tx_count_ && wire_->Transmit(tx_[sent])) ++sent;
  if (sent == 0) return;
  std::memmove(tx_, tx_ + sent, tx_count_ - sent);
  tx_count_ -= sent;
  if (tx_count_ == 0) thre_pending_ = true;
}

bool Uart::Interrupting() {
  return !gone_ && (mcr_ & kOut2) && (Identification(false) & 1) == 0;
}

void Uart::Flush() {
  if (!gone_) MoveToWire();
}

bool Uart::Service() {
  if (gone_) return false;
  if (Waiting() == 0) {
    const long n = wire_->Receive(rx_, kRxChunk);
    if (n < 0) {
      gone_ = true;
      return false;
    }
    if (n > 0) {
      rx_at_ = 0;
      rx_end_ = static_cast<int>(n);
      const std::vector<WireError>& errors = wire_->errors();
      error_at_ = errors.empty() ? -1 : static_cast<int>(errors[0].at);
      error_bits_ = errors.empty() ? 0 : errors[0].bits;
      error_next_ = 1;
      error_shown_ = false;
    }
  }
  MoveToWire();
  return true;
}

}  // namespace qv
