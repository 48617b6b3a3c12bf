#pragma once
// The PC the serial driver was written for, as the few operations it uses:
// I/O port bytes, the processor's interrupt flag, interrupt vectors, the BIOS
// tick counter. Behind them stand UART models at their base addresses, an
// 8259 and a vector table; nothing else. Interrupts are taken at the points
// where real hardware could take them in this one flow of control: after a
// port write, when interrupts are turned on, and when the machine is serviced
// (the wires looked at, from the program's wait).
#include <cstdint>
#include <memory>
#include <string>

#include "line/serial_line.h"
#include "machine/uart.h"

namespace qv {

namespace machine_detail {
// The UART at each group of eight port addresses below 0x400, or none.
inline Uart* uart_at[0x400 >> 3] = {};
uint8_t InOther(uint16_t port);
}  // namespace machine_detail

// An IN from an I/O port; 0xFF where nothing answers.
inline uint8_t inportb(uint16_t port) {
  if (port < 0x400)
    if (Uart* u = machine_detail::uart_at[port >> 3]) return u->In(port & 7);
  return machine_detail::InOther(port);
}
// An OUT to an I/O port.
void outportb(uint16_t port, uint8_t value);

// Disable and enable the processor's interrupts.
void intoff();
void inton();

// Interrupt vectors: a far address as offset and segment.
void getvec(int vector, uint16_t* offset, uint16_t* segment);
void setvec(int vector, uint16_t offset, uint16_t segment);
using InterruptHandler = void (*)();
// Points vector at handler, an entry routine of the program.
void intsetup(int vector, InterruptHandler handler);

// Copies count words from real-mode address segment:offset (the BIOS tick
// counter at 0040:006C, about 18.2 ticks a second on the program's clock).
void peekw(uint16_t segment, uint16_t offset, uint16_t* words, int count);

// Halts until an interrupt has been taken or ms have passed: the wires are
// waited on in poll(), then serviced.
void waitint(int ms);

// Machine set-up. Puts a UART on its base address with its line side, its
// interrupt output on irq (3 to 7). Replaces what was there.
void InstallUart(uint16_t base, int irq, UartKind kind, std::unique_ptr<SerialWire> wire);
// Takes the UART off the bus; its wire is let go.
void RemoveUart(uint16_t base);
// The UART at base, or nullptr.
Uart* UartAt(uint16_t base);
// Looks at every wire without waiting: what arrived raises the receive
// interrupt, a transmitter the wire emptied the transmit interrupt.
void ServiceMachine();
// No UARTs, the controller and vectors as the BIOS leaves them, interrupts on.
void ResetMachine();

}  // namespace qv
