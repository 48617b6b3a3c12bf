#pragma once
// The serial driver's receive ring and operations. The hardware of the
// original (UART, interrupt controller) is replaced by a Line; the ring, its
// entries and the overflow rule are kept, so that a simulated UART can feed
// Async_Store exactly as the interrupt handler did.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "line/line.h"

namespace qv {

inline constexpr int kAsyncPorts = 4;
inline constexpr uint16_t kOverflowMark = 0xFFFF;
inline constexpr uint16_t kDamagedStatusBits = 0x1E;  // overrun, parity, framing, break
inline constexpr uint16_t kMinRingEntries = 100;
inline constexpr uint16_t kMaxRingEntries = 32766;

struct BufferDef {
  std::vector<uint16_t> ring;  // (line status << 8) | byte
  uint16_t Buffer_Head = 0;    // next entry to write (interrupt side)
  uint16_t Buffer_Tail = 0;    // next entry to read (program side)
  uint16_t Buffer_Used = 0;
  uint16_t Buffer_Size = 0;
  uint16_t MaxBufferUsed = 0;
  char Open_Flag = 0;
  char Buffer_Overflow = 0;
  std::unique_ptr<Line> line;  // what stands behind the port
  bool line_ended = false;     // the peer closed the stream
  int64_t heard_ms = 0;        // when the line last delivered bytes (GetClock())
  int64_t sent_ms = 0;         // when the program last sent a byte
};

inline BufferDef Async[kAsyncPorts];

// Resets all four ports to closed.
int16_t Async_Init();
// Opens port on a line with a receive ring of `entries` entries (fewer than
// kMinRingEntries become that many). Returns 1 when open, 0 on a bad port or a
// ring larger than kMaxRingEntries.
int16_t Async_OpenLine(int16_t port, std::unique_ptr<Line> line, uint16_t entries);
// Releases the port's line without hanging up and frees the ring.
void Async_Close(int16_t port);

// Entries taken from the tail one after another, the run's place small enough
// to stay in registers in the loop that takes them. Settle() takes them off the ring (tail and
// count); until then nothing else may take from the ring or look at its tail.
class RingRun {
 public:
  RingRun() = default;
  // At most `most` entries of the port's ring, as far as they lie in one piece.
  RingRun(int16_t port, int most) {
    if (port < 0 || port >= kAsyncPorts || most <= 0) return;
    BufferDef& b = Async[port];
    if (b.Buffer_Head == b.Buffer_Tail) return;
    const int piece = b.Buffer_Head > b.Buffer_Tail ? b.Buffer_Head - b.Buffer_Tail
                                                    : b.Buffer_Size - b.Buffer_Tail;
    if (b.Buffer_Used > b.MaxBufferUsed) b.MaxBufferUsed = b.Buffer_Used;
    port_ = static_cast<int8_t>(port);
    from_ = tail_ = b.Buffer_Tail;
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
  const uint16_t* ring() const { return port_ >= 0 ? Async[port_].ring.data() : nullptr; }
  // The entry at the run's tail, or false at its end.
  bool Peek(const uint16_t* ring, uint16_t* entry) const {
    if (tail_ == stop_) return false;
    *entry = ring[tail_];
    return true;
  }
  void Take() { ++tail_; }
  // The entries taken so far, in order.
  const uint16_t* taken() const { return Async[port_].ring.data() + from_; }
  int taken_count() const { return tail_ - from_; }
  bool open() const { return port_ >= 0; }
  // Takes the taken entries off the ring and ends the run.
  void Settle() {
    if (port_ < 0) return;
    BufferDef& b = Async[port_];
    b.Buffer_Tail = tail_ == b.Buffer_Size ? 0 : tail_;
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
// 0 when sent, -1 when the line is gone.
int16_t Async_Send(int16_t port, char ch);
// Puts ch back in front of the receive ring; the next receive returns it.
void Async_Putback(int16_t port, char ch);

// What the interrupt handler does with one received entry: store it at the
// head; on a full ring drop the oldest and leave the overflow mark.
void Async_Store(int16_t port, uint16_t entry);
// Moves whatever the line has waiting into the ring, as far as it fits.
void Async_Pump(int16_t port);
// Sees every run of bytes the line delivers, as it came, before anything
// reads it (the shared session port); nullptr: none.
using ReceiveTap = void (*)(const uint8_t* bytes, size_t n);
void SetReceiveTap(ReceiveTap tap);
// True once the peer closed the stream and every byte it sent has been read.
bool Async_LineClosed(int16_t port);
// The open port's line descriptor for waiting, or -1.
int Async_WaitFd(int16_t port);
// When (GetClock().NowMs()) the line last delivered bytes, and when the
// program last sent one; both start at the opening of the port.
int64_t Async_LastHeardMs(int16_t port);
int64_t Async_LastSentMs(int16_t port);

}  // namespace qv
