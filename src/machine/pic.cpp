#include "machine/pic.h"

namespace qv {

void Pic::Out(uint16_t port, uint8_t value) {
  if (port == kMaskPort) {
    imr_ = value;
  } else if (value == kEndOfInterrupt && isr_ != 0) {
    isr_ &= static_cast<uint8_t>(isr_ - 1);  // the highest priority in service ends
  }
}

void Pic::SetLine(int irq, bool high) {
  const uint8_t bit = static_cast<uint8_t>(1u << irq);
  if (high && !(level_ & bit)) irr_ |= bit;
  level_ = high ? level_ | bit : level_ & ~bit;
}

int Pic::NextToServe() const {
  for (int irq = 0; irq < 8; ++irq) {
    const uint8_t bit = static_cast<uint8_t>(1u << irq);
    if (isr_ & bit) return -1;
    if (irr_ & bit & ~imr_) return irq;
  }
  return -1;
}

void Pic::Acknowledge(int irq) {
  const uint8_t bit = static_cast<uint8_t>(1u << irq);
  irr_ &= ~bit;
  isr_ |= bit;
}

}  // namespace qv
