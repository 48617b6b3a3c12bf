#pragma once
// The 8259 interrupt controller of the PC, as far as the serial driver uses
// it: the mask register (port 0x21), the in-service register and the
// non-specific end of interrupt (0x20 to port 0x20). Lines are edge
// triggered: a request is latched when a line rises, and priority goes to the
// lowest line number.
#include <cstdint>

namespace qv {

class Pic {
 public:
  static constexpr uint16_t kCommandPort = 0x20, kMaskPort = 0x21;
  static constexpr uint8_t kEndOfInterrupt = 0x20;
  // As the BIOS leaves it: timer, keyboard and cascade enabled.
  static constexpr uint8_t kStartMask = 0xB8;

  uint8_t In(uint16_t port) const { return port == kMaskPort ? imr_ : irr_; }
  void Out(uint16_t port, uint8_t value);
  void SetLine(int irq, bool high);
  // The line to serve next, or -1: requested, unmasked, above every line in
  // service.
  int NextToServe() const;
  // The processor takes the interrupt of line irq.
  void Acknowledge(int irq);
  uint8_t in_service() const { return isr_; }

 private:
  uint8_t imr_ = kStartMask, irr_ = 0, isr_ = 0, level_ = 0;
};

}  // namespace qv
