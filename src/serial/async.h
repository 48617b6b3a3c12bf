#pragma once
// The interrupt-driven serial driver for up to four ports of the 8250 family,
// over the machine's port and interrupt operations (machine/port_io.h). The
// interrupt handler moves each received byte with its line status into the
// receive ring and drains the send ring; the program takes characters from
// the ring and never touches the UART.
//
// A port can also be opened on a Line (telnet, TCP, a program on a pty, a
// test's script) with no UART behind it: what the line delivers is stored in
// the same ring, as the handler would store good characters, and never
// overflows it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "line/line.h"

namespace qv {

inline constexpr int kAsyncPorts = 4;
inline constexpr uint16_t kOverflowMark = 0xFFFF;
inline constexpr uint16_t kDamagedStatusBits = 0x1E;  // overrun, parity, framing, break
inline constexpr uint16_t kMinRingEntries = 100;
inline constexpr uint16_t kMaxRingEntries = 32766;

struct BufferDef {
  uint16_t* BufferStart = nullptr;  // receive ring: (line status << 8) | byte
  uint16_t* Buffer_Max = nullptr;
  uint16_t* Buffer_Head = nullptr;  // next entry to write (interrupt side)
  uint16_t* Buffer_Tail = nullptr;  // next entry to read (program side)
  uint16_t Buffer_Used = 0;
  uint16_t Buffer_Size = 0;
  uint16_t MaxBufferUsed = 0;
  uint8_t* SBufferStart = nullptr;  // send ring, or none
  uint8_t* SBuffer_Max = nullptr;
  uint8_t* SBuffer_Head = nullptr;  // next byte to write (program side)
  uint8_t* SBuffer_Tail = nullptr;  // next byte to send (interrupt side)
  uint16_t SBuffer_Used = 0;
  uint16_t SBuffer_Size = 0;
  uint16_t MaxSBufferUsed = 0;  // not maintained
  int16_t sendints = 0;         // 1: a send ring, transmission by interrupt
  uint8_t ier = 0;              // interrupt enable in use: 7, 5, or 0 when closed
  uint16_t Base = 0;
  uint16_t Irq = 0;  // interrupt vector: 8 + IRQ number
  uint16_t Lsr = 0, Iir = 0;
  uint16_t Save_Offset = 0, Save_Segment = 0;
  char Open_Flag = 0;
  char Buffer_Overflow = 0;
  // A port opened on a Line instead of a UART.
  std::unique_ptr<Line> line;
  bool line_ended = false;  // the peer closed the stream
  int64_t heard_ms = 0;     // when bytes last arrived (GetClock())
  int64_t sent_ms = 0;      // when the program last sent a byte
};

inline BufferDef Async[kAsyncPorts];

// Rate, divisor low byte, divisor high byte; the rate 11 stands for 115200.
inline constexpr uint16_t Async_Baud_Table[12][3] = {
    {110, 0x17, 0x04},   {150, 0x00, 0x03},   {300, 0x80, 0x01},   {600, 0xC0, 0x00},
    {1200, 0x60, 0x00},  {2400, 0x30, 0x00},  {4800, 0x18, 0x00},  {9600, 0x0C, 0x00},
    {19200, 0x06, 0x00}, {38400, 0x03, 0x00}, {57600, 0x02, 0x00}, {11, 0x01, 0x00},
};

// Releases every open port (no port access, vectors restored) and resets the
// four blocks to COM1 to COM4 at their base addresses and vectors. 1.
int16_t Async_Init();
// Programs the UART and opens the port: 1 when open, 0 when there is no UART,
// the rings are too large, the rate is not in Async_Baud_Table or the port is
// above 3.
int16_t Async_Open(int16_t port, uint16_t rate, char parity, int16_t bits, int16_t stop,
                   uint16_t entries, uint16_t send_bytes);
// Masks the port's line, turns its interrupts off, drops DTR and RTS (most
// modems hang up), frees the rings and restores the vector. A port on a Line
// lets it go.
void Async_Close(int16_t port);
// The interrupt service work for one port.
void Async_Isr(int16_t port);
// 0 when queued or sent; -1 when the send ring was full or polling timed out
// (or, on a Line, the line is gone).
int16_t Async_Send(int16_t port, char ch);
// 0 when written to the UART; -1 when it stayed busy for half a second.
int16_t Async_putc(int16_t port, char ch);
// Puts ch back in front of the receive ring; the next receive returns it.
void Async_Putback(int16_t port, char ch);
// Stores one entry as the interrupt handler does, with its overflow rule.
void Async_Store(int16_t port, uint16_t entry);

// The modem set-up's variants: Async_Init with every port's vector at irq + 8
// (irq 0: the defaults); an open that leaves the UART's rate and format as
// they are; a close that makes no port access, so DTR stays up.
int16_t AsyncInitX(int16_t irq);
int16_t AsyncOpenX(int16_t port, uint16_t rate, char parity, int16_t bits, int16_t stop,
                   uint16_t entries, uint16_t send_bytes);
void AsyncCloseX(int16_t port);
// AsyncCloseX, then the device behind the port is let go (its UART taken off
// the machine, the descriptor closed with DTR up; a Line released).
void Async_ReleaseLine(int16_t port);

// The BIOS tick counter in hundredths of a second, and the hundredths since
// start in the low 16 bits.
uint32_t GetSystemHundreths();
uint16_t DeltaTime(uint32_t start);

// Opens port on a line with a receive ring of `entries` entries (fewer than
// kMinRingEntries become that many). Returns 1 when open, 0 on a bad port or a
// ring larger than kMaxRingEntries.
int16_t Async_OpenLine(int16_t port, std::unique_ptr<Line> line, uint16_t entries);

// Entries taken from the tail one after another, the run's place small enough
// to stay in registers in the loop that takes them. Settle() takes them off
// the ring (tail and count); until then nothing else may take from the ring
// or look at its tail.
class RingRun {
 public:
  RingRun() = default;
  // At most `most` entries of the port's ring, as far as they lie in one piece.
  RingRun(int16_t port, int most) {
    if (port < 0 || port >= kAsyncPorts || most <= 0) return;
    BufferDef& b = Async[port];
    if (b.Buffer_Head == b.Buffer_Tail) return;
    const int piece =
        static_cast<int>(b.Buffer_Head > b.Buffer_Tail ? b.Buffer_Head - b.Buffer_Tail
                                                       : b.Buffer_Max - b.Buffer_Tail);
    if (b.Buffer_Used > b.MaxBufferUsed) b.MaxBufferUsed = b.Buffer_Used;
    port_ = static_cast<int8_t>(port);
    from_ = tail_ = static_cast<uint16_t>(b.Buffer_Tail - b.BufferStart);
    stop_ = static_cast<uint16_t>(tail_ + (piece < most ? piece : most));
  }
  // The run as one word and back, for passing it where it can stay in a
  // register.
  explicit RingRun(uint64_t word)
      : from_(static_cast<uint16_t>(word)),
        tail_(static_cast<uint16_t>(word >> 16)),
        stop_(static_cast<uint16_t>(word >> 32)),
        port_(static_cast<int8_t>(word >> 48)) {}
  uint64_t word() const {
    return from_ | uint64_t{tail_} << 16 | uint64_t{stop_} << 32 |
           uint64_t{static_cast<uint8_t>(port_)} << 48;
  }
  // The ring's entries, for Peek.
  const uint16_t* ring() const { return port_ >= 0 ? Async[port_].BufferStart : nullptr; }
  // The entry at the run's tail, or false at its end.
  bool Peek(const uint16_t* ring, uint16_t* entry) const {
    if (tail_ == stop_) return false;
    *entry = ring[tail_];
    return true;
  }
  void Take() { ++tail_; }
  // The entries taken so far, in order.
  const uint16_t* taken() const { return Async[port_].BufferStart + from_; }
  int taken_count() const { return tail_ - from_; }
  bool open() const { return port_ >= 0; }
  // Takes the taken entries off the ring and ends the run.
  void Settle() {
    if (port_ < 0) return;
    BufferDef& b = Async[port_];
    b.Buffer_Tail = tail_ == b.Buffer_Size ? b.BufferStart : b.BufferStart + tail_;
    b.Buffer_Used = static_cast<uint16_t>(b.Buffer_Used - (tail_ - from_));
    *this = RingRun();
  }

 private:
  uint16_t from_ = 0, tail_ = 0, stop_ = 0;
  int8_t port_ = -1;
};

// The ring's side of Async_Receive: pumps the line when the ring is empty.
int16_t Async_ReceiveSlow(int16_t port, char* ch);

// 0 when the ring is empty (*ch = 0); 1 for a good character; otherwise the
// entry's status with bit 0 set (the overflow mark gives 0xFF with 0xFF).
inline int16_t Async_Receive(int16_t port, char* ch) {
  RingRun run(port, 1);
  uint16_t entry;
  if (!run.Peek(run.ring(), &entry)) return Async_ReceiveSlow(port, ch);
  run.Take();
  run.Settle();
  *ch = static_cast<char>(entry & 0xFF);
  const uint16_t status = entry >> 8;
  if (status & kDamagedStatusBits) return static_cast<int16_t>(status | 1);
  return 1;
}

// True when the ring holds entries (no pumping).
inline bool Async_RingHasEntries(int16_t port) {
  return port >= 0 && port < kAsyncPorts && Async[port].Buffer_Head != Async[port].Buffer_Tail;
}

// The bytes in the ring that the program has not read yet (nor shown), in
// order; damaged characters and overflow marks left out.
std::string Async_Unread(int16_t port);

// Lets what has arrived reach the ring: the machine's wires are looked at
// (the UART's interrupt then stores it), or the line is read as far as the
// ring has room.
void Async_Pump(int16_t port);
// Sees every run of bytes the line delivers, as it came, before anything
// reads it (the shared session port); nullptr: none.
using ReceiveTap = void (*)(const uint8_t* bytes, size_t n);
namespace detail {
inline ReceiveTap receive_tap = nullptr;
}  // namespace detail
inline void SetReceiveTap(ReceiveTap tap) {
  detail::receive_tap = tap;
}
// True once the port is closed, or its line or device is gone and every byte
// it delivered has been read.
bool Async_LineClosed(int16_t port);
// The open port's descriptor for waiting, or -1.
int Async_WaitFd(int16_t port);
// When (GetClock().NowMs()) bytes last arrived, and when the program last
// sent one; both start at the opening of the port.
int64_t Async_LastHeardMs(int16_t port);
int64_t Async_LastSentMs(int16_t port);

}  // namespace qv
