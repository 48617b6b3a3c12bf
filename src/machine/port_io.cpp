#include "machine/port_io.h"

#include <poll.h>

#include <vector>

#include "machine/pic.h"
#include "platform/clock.h"
#include "platform/wait.h"

namespace qv {

namespace {

// Where the program's entry routines live in the vector table.
constexpr uint16_t kProgramSegment = 0x1000;
constexpr uint16_t kBiosSegment = 0xF000;
constexpr int kVectors = 256;

struct Slot {
  uint16_t base;
  int irq;
  std::unique_ptr<Uart> uart;
};

struct Machine {
  Pic pic;
  Slot slots[4];
  int used = 0;
  bool interrupts_on = true;
  uint16_t vector_offset[kVectors], vector_segment[kVectors];
  std::vector<InterruptHandler> entries;
  int64_t start_ms = 0;
  Machine() { VectorsAsBiosLeavesThem(); }
  void VectorsAsBiosLeavesThem() {
    for (int v = 0; v < kVectors; ++v) {
      vector_offset[v] = static_cast<uint16_t>(0xFF00 + v);
      vector_segment[v] = kBiosSegment;
    }
  }
};

Machine& M() {
  static Machine m;
  return m;
}

// Each controller line follows the UARTs wired to it.
void UpdateLines() {
  Machine& m = M();
  uint8_t high = 0;
  for (int i = 0; i < m.used; ++i)
    if (m.slots[i].uart->Interrupting()) high |= static_cast<uint8_t>(1u << m.slots[i].irq);
  for (int irq = 3; irq < 8; ++irq) m.pic.SetLine(irq, high & (1u << irq));
}

void RunVector(int vector) {
  Machine& m = M();
  if (m.vector_segment[vector] == kProgramSegment && m.vector_offset[vector] < m.entries.size()) {
    m.entries[m.vector_offset[vector]]();
  } else {
    outportb(Pic::kCommandPort, Pic::kEndOfInterrupt);  // the BIOS's own handler
  }
}

// Takes the interrupts that are due, each with the processor's interrupts
// off until its entry routine turns them on.
void Dispatch() {
  Machine& m = M();
  UpdateLines();
  for (int irq; m.interrupts_on && (irq = m.pic.NextToServe()) >= 0;) {
    m.pic.Acknowledge(irq);
    m.interrupts_on = false;
    RunVector(8 + irq);
    m.interrupts_on = true;  // the return from interrupt restores the flag
    UpdateLines();
  }
}

// Sends what the transmitters hold; true while some is left (the wait then
// also wakes when the wire takes more).
bool FlushWires() {
  Machine& m = M();
  bool sending = false;
  for (int i = 0; i < m.used; ++i) {
    m.slots[i].uart->Flush();
    sending = sending || m.slots[i].uart->Sending();
  }
  Dispatch();
  return sending;
}

// The program's wait watches the wire of the last UART installed.
void WatchWires() {
  Machine& m = M();
  int fd = -1;
  for (int i = 0; i < m.used; ++i)
    if (m.slots[i].uart->Fd() >= 0) fd = m.slots[i].uart->Fd();
  SetLineWaitFd(fd);
  SetLineFlush(m.used > 0 ? FlushWires : nullptr);
}

}  // namespace

uint8_t machine_detail::InOther(uint16_t port) {
  if (port == Pic::kCommandPort || port == Pic::kMaskPort) return M().pic.In(port);
  return 0xFF;
}

void outportb(uint16_t port, uint8_t value) {
  if (port == Pic::kCommandPort || port == Pic::kMaskPort) {
    M().pic.Out(port, value);
  } else if (Uart* u = port < 0x400 ? machine_detail::uart_at[port >> 3] : nullptr) {
    u->Out(port & 7, value);
  }
  Dispatch();
}

void intoff() {
  M().interrupts_on = false;
}

void inton() {
  M().interrupts_on = true;
  Dispatch();
}

void getvec(int vector, uint16_t* offset, uint16_t* segment) {
  *offset = M().vector_offset[vector & 0xFF];
  *segment = M().vector_segment[vector & 0xFF];
}

void setvec(int vector, uint16_t offset, uint16_t segment) {
  M().vector_offset[vector & 0xFF] = offset;
  M().vector_segment[vector & 0xFF] = segment;
}

void intsetup(int vector, InterruptHandler handler) {
  Machine& m = M();
  uint16_t entry = 0;
  while (entry < m.entries.size() && m.entries[entry] != handler) ++entry;
  if (entry == m.entries.size()) m.entries.push_back(handler);
  setvec(vector, entry, kProgramSegment);
}

void peekw(uint16_t segment, uint16_t offset, uint16_t* words, int count) {
  uint32_t ticks = 0;
  if (segment == 0x40 && offset == 0x6C) {
    // 1193182 / 65536 ticks a second.
    const int64_t ms = GetClock().NowMs() - M().start_ms;
    ticks = static_cast<uint32_t>(ms * 1193182 / 65536000);
  }
  for (int i = 0; i < count; ++i) words[i] = static_cast<uint16_t>(i < 2 ? ticks >> (16 * i) : 0);
}

void waitint(int ms) {
  Machine& m = M();
  pollfd fds[4];
  nfds_t n = 0;
  for (int i = 0; i < m.used; ++i) {
    Uart& u = *m.slots[i].uart;
    if (u.Fd() >= 0)
      fds[n++] = {u.Fd(), static_cast<short>(POLLIN | (u.Sending() ? POLLOUT : 0)), 0};
  }
  if (n == 0 || poll(fds, n, ms) == 0) GetClock().NothingToWaitFor(ms);
  ServiceMachine();
}

void InstallUart(uint16_t base, int irq, UartKind kind, std::unique_ptr<SerialWire> wire) {
  RemoveUart(base);
  Machine& m = M();
  if (m.used == 4 || base >= 0x400 || irq < 3 || irq > 7) return;
  m.slots[m.used] = {base, irq, std::make_unique<Uart>(kind, std::move(wire))};
  machine_detail::uart_at[base >> 3] = m.slots[m.used++].uart.get();
  WatchWires();
}

void RemoveUart(uint16_t base) {
  Machine& m = M();
  for (int i = 0; i < m.used; ++i) {
    if (m.slots[i].base != base) continue;
    machine_detail::uart_at[base >> 3] = nullptr;
    m.slots[i] = std::move(m.slots[--m.used]);
    m.slots[m.used] = Slot{};
    WatchWires();
    UpdateLines();
    return;
  }
}

Uart* UartAt(uint16_t base) {
  return base < 0x400 ? machine_detail::uart_at[base >> 3] : nullptr;
}

void ServiceMachine() {
  Machine& m = M();
  bool gone = false;
  for (int i = 0; i < m.used; ++i) gone = !m.slots[i].uart->Service() || gone;
  if (gone) WatchWires();
  Dispatch();
}

void ResetMachine() {
  Machine& m = M();
  while (m.used > 0) RemoveUart(m.slots[0].base);
  m.pic = Pic{};
  m.VectorsAsBiosLeavesThem();
  m.interrupts_on = true;
  m.start_ms = GetClock().NowMs();
}

}  // namespace qv
