#include "serial/async.h"

#include <new>

#include "machine/pic.h"
#include "machine/port_io.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/wait.h"

namespace qv {

namespace {

constexpr uint16_t kBases[kAsyncPorts] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr uint16_t kVectors[kAsyncPorts] = {0x0C, 0x0B, 0x0C, 0x0B};
constexpr uint8_t kModemControlOn = 0x0B;  // DTR, RTS, OUT2
constexpr int kHalfSecond = 50;            // hundredths

bool ValidPort(int16_t port) {
  return port >= 0 && port < kAsyncPorts;
}

// The interrupt entry routine of each port: interrupts on at once, the
// service work, end of interrupt.
template <int kPort>
void AsyncEntry() {
  inton();
  Async_Isr(kPort);
  outportb(Pic::kCommandPort, Pic::kEndOfInterrupt);
}
constexpr InterruptHandler kEntries[kAsyncPorts] = {AsyncEntry<0>, AsyncEntry<1>, AsyncEntry<2>,
                                                    AsyncEntry<3>};

void FreeRings(BufferDef& b) {
  delete[] b.BufferStart;
  delete[] b.SBufferStart;
  b.BufferStart = b.Buffer_Max = b.Buffer_Head = b.Buffer_Tail = nullptr;
  b.SBufferStart = b.SBuffer_Max = b.SBuffer_Head = b.SBuffer_Tail = nullptr;
  b.Buffer_Used = b.Buffer_Size = b.SBuffer_Used = b.SBuffer_Size = 0;
}

bool AllocateReceiveRing(BufferDef& b, uint16_t entries) {
  b.BufferStart = new (std::nothrow) uint16_t[entries]();
  if (!b.BufferStart) return false;
  b.Buffer_Head = b.Buffer_Tail = b.BufferStart;
  b.Buffer_Max = b.BufferStart + entries;
  b.Buffer_Used = b.MaxBufferUsed = 0;
  b.Buffer_Size = entries;
  return true;
}

// Steps 2 to 7 of an open: the UART is there, the rings fit and are made,
// the rate is in the table (its row in *row). close_on_failure: a memory
// failure closes the port.
bool PreparePort(int16_t port, uint16_t rate, uint16_t entries, uint16_t send_bytes,
                 bool close_on_failure, int* row) {
  BufferDef& b = Async[port];
  outportb(b.Iir, 0);  // FIFO control
  outportb(b.Base + 1, 0);
  if (inportb(b.Iir) != 1) return false;  // no UART
  if (entries > kMaxRingEntries || send_bytes == 65535) return false;
  if (entries < kMinRingEntries) entries = kMinRingEntries;
  FreeRings(b);
  if (!AllocateReceiveRing(b, entries)) {
    ConPrintf("Not enough memory for receive buffer: port%d\n", port + 1);
    if (close_on_failure) Async_Close(port);
    return false;
  }
  b.sendints = 0;
  if (send_bytes != 0) {
    b.SBufferStart = new (std::nothrow) uint8_t[send_bytes];
    if (!b.SBufferStart) {
      ConPrintf("Not enough memory for send buffer: port%d\n", port + 1);
      if (close_on_failure) Async_Close(port);
      FreeRings(b);
      return false;
    }
    b.sendints = 1;
    b.SBuffer_Head = b.SBuffer_Tail = b.SBufferStart;
    b.SBuffer_Max = b.SBufferStart + send_bytes;
    b.SBuffer_Used = 0;
    b.SBuffer_Size = send_bytes;
  }
  for (*row = 0; *row < 12 && Async_Baud_Table[*row][0] != rate; ++*row) {
  }
  if (*row == 12) {
    FreeRings(b);
    return false;
  }
  return true;
}

// Saves the port's vector and points it at the port's entry routine.
void HookVector(int16_t port) {
  BufferDef& b = Async[port];
  getvec(b.Irq, &b.Save_Offset, &b.Save_Segment);
  intsetup(b.Irq, kEntries[port]);
}

// Steps 10 to 15, with interrupts off until the end.
int16_t FinishOpen(int16_t port) {
  BufferDef& b = Async[port];
  outportb(b.Base + 3, inportb(b.Base + 3) & 0x7F);
  inportb(b.Lsr);
  inportb(b.Base);
  const uint8_t line_bit = static_cast<uint8_t>(1u << (b.Irq - 8));
  outportb(Pic::kMaskPort, inportb(Pic::kMaskPort) & ~line_bit);
  outportb(b.Base + 4, kModemControlOn);
  b.ier = b.sendints ? 7 : 5;
  outportb(b.Base + 7, 0x55);
  if (inportb(b.Base + 7) == 0x55) {
    outportb(b.Iir, 0xCF);
    outportb(b.Iir, (inportb(b.Iir) & 0xC0) == 0xC0 ? 0x87 : 0);
  }
  outportb(b.Base + 1, b.ier);
  b.heard_ms = b.sent_ms = GetClock().NowMs();
  inton();
  b.Open_Flag = 1;
  return 1;
}

// Line control for parity, word size and stop bits.
uint8_t LineControl(char parity, int16_t bits, int16_t stop) {
  uint8_t lcr = parity == 'E' || parity == 'e' ? 0x18 : parity == 'O' || parity == 'o' ? 0x08 : 0;
  const int size = bits - 5;
  lcr |= size >= 0 && size <= 3 ? size : 3;
  if (stop == 2) lcr |= 0x04;
  return lcr;
}

// Stores entry at the head; on a full ring the oldest entry goes and the
// overflow mark takes its place.
inline void StoreEntry(BufferDef& b, uint16_t entry, uint16_t*& head, uint16_t*& tail,
                       uint16_t& used) {
  *head = entry;
  if (++head == b.Buffer_Max) head = b.BufferStart;
  if (head == tail) {
    if (++tail == b.Buffer_Max) tail = b.BufferStart;
    *tail = kOverflowMark;
    b.Buffer_Overflow = 1;
  } else {
    ++used;
  }
}

}  // namespace

void Async_Store(int16_t port, uint16_t entry) {
  if (!ValidPort(port) || !Async[port].BufferStart) return;
  BufferDef& b = Async[port];
  StoreEntry(b, entry, b.Buffer_Head, b.Buffer_Tail, b.Buffer_Used);
}

int16_t Async_Init() {
  for (int16_t p = 0; p < kAsyncPorts; ++p) {
    AsyncCloseX(p);
    BufferDef& b = Async[p];
    b = BufferDef{};
    b.Base = kBases[p];
    b.Irq = kVectors[p];
    b.Lsr = b.Base + 5;
    b.Iir = b.Base + 2;
  }
  return 1;
}

int16_t Async_Open(int16_t port, uint16_t rate, char parity, int16_t bits, int16_t stop,
                   uint16_t entries, uint16_t send_bytes) {
  if (!ValidPort(port)) return 0;  // the entry routines are for ports 0 to 3
  BufferDef& b = Async[port];
  if (b.Open_Flag) Async_Close(port);
  int row = 0;
  if (!PreparePort(port, rate, entries, send_bytes, true, &row)) return 0;
  const uint8_t lcr = LineControl(parity, bits, stop);
  intoff();
  outportb(b.Base + 3, lcr | 0x80);
  outportb(b.Base, static_cast<uint8_t>(Async_Baud_Table[row][1]));
  outportb(b.Base + 1, static_cast<uint8_t>(Async_Baud_Table[row][2]));
  outportb(b.Base + 3, lcr);
  HookVector(port);
  return FinishOpen(port);
}

void Async_Close(int16_t port) {
  if (!ValidPort(port)) return;
  BufferDef& b = Async[port];
  if (b.line) {
    AsyncCloseX(port);
    return;
  }
  if (!b.Open_Flag) return;
  intoff();
  outportb(Pic::kMaskPort, inportb(Pic::kMaskPort) | (1u << (b.Irq - 8)));
  b.ier = 0;
  outportb(b.Base + 1, 0);
  outportb(b.Base + 4, 0);
  inton();
  b.Open_Flag = 0;
  FreeRings(b);
  setvec(b.Irq, b.Save_Offset, b.Save_Segment);
}

namespace {

// The bytes of the entries the handler stored from `from` up to the head, to
// the receive tap.
void TapStored(const BufferDef& b, const uint16_t* from) {
  if (!detail::receive_tap) return;
  uint8_t bytes[256];
  size_t n = 0;
  for (const uint16_t* p = from; p != b.Buffer_Head;) {
    bytes[n++] = static_cast<uint8_t>(*p & 0xFF);
    if (++p == b.Buffer_Max) p = b.BufferStart;
    if (n == sizeof bytes) {
      detail::receive_tap(bytes, n);
      n = 0;
    }
  }
  if (n > 0) detail::receive_tap(bytes, n);
}

}  // namespace

void Async_Isr(int16_t port) {
  BufferDef& b = Async[port];
  if (!b.BufferStart) return;
  uint16_t *head = b.Buffer_Head, *tail = b.Buffer_Tail;
  uint16_t used = b.Buffer_Used;
  bool heard = false;
  for (uint8_t iir = inportb(b.Iir); !(iir & 1); iir = inportb(b.Iir)) {
    switch (iir & 0x0F) {
      case 2:  // transmit holding register empty: one byte per pass
        if (b.SBuffer_Used > 0 && (inportb(b.Lsr) & 0x20)) {
          const uint8_t c = *b.SBuffer_Tail;
          if (++b.SBuffer_Tail == b.SBuffer_Max) b.SBuffer_Tail = b.SBufferStart;
          --b.SBuffer_Used;
          outportb(b.Base, c);
        }
        break;
      case 4:     // data available
      case 6:     // line status
      case 0x0C:  // FIFO time-out
        heard = true;
        for (uint8_t lsr = inportb(b.Lsr); lsr & 1; lsr = inportb(b.Lsr))
          StoreEntry(b, static_cast<uint16_t>(lsr << 8 | inportb(b.Base)), head, tail, used);
        {
          const uint16_t* stored_from = b.Buffer_Head;
          b.Buffer_Head = head;
          b.Buffer_Tail = tail;
          b.Buffer_Used = used;
          TapStored(b, stored_from);
        }
        break;
    }
  }
  if (heard) b.heard_ms = GetClock().NowMs();
}

int16_t Async_putc(int16_t port, char ch) {
  BufferDef& b = Async[port];
  const uint32_t start = GetSystemHundreths();
  while (!(inportb(b.Lsr) & 0x20))
    if (DeltaTime(start) >= kHalfSecond) return -1;
  outportb(b.Base, static_cast<uint8_t>(ch));
  return 0;
}

int16_t Async_Send(int16_t port, char ch) {
  if (!ValidPort(port)) return -1;
  BufferDef& b = Async[port];
  if (b.line) {
    if (b.line_ended) return -1;
    b.sent_ms = GetClock().NowMs();
    const uint8_t byte = static_cast<uint8_t>(ch);
    return b.line->Write(&byte, 1) ? 0 : -1;
  }
  if (!b.Open_Flag) return -1;
  b.sent_ms = GetClock().NowMs();
  if (!b.sendints) return Async_putc(port, ch);
  if (b.SBuffer_Used == 0 && (inportb(b.Lsr) & 0x20)) {
    outportb(b.Base, static_cast<uint8_t>(ch));
    return 0;
  }
  const uint32_t start = GetSystemHundreths();
  for (uint16_t waited;
       b.SBuffer_Used >= b.SBuffer_Size - 2 && (waited = DeltaTime(start)) < kHalfSecond;)
    waitint((kHalfSecond - waited) * 10);
  *b.SBuffer_Head = static_cast<uint8_t>(ch);
  if (++b.SBuffer_Head == b.SBuffer_Max) b.SBuffer_Head = b.SBufferStart;
  if (b.SBuffer_Head == b.SBuffer_Tail) {  // full: the oldest unsent byte goes
    if (++b.SBuffer_Tail == b.SBuffer_Max) b.SBuffer_Tail = b.SBufferStart;
    outportb(b.Base + 1, b.ier);
    return -1;
  }
  ++b.SBuffer_Used;
  outportb(b.Base + 1, b.ier);
  return 0;
}

std::string Async_Unread(int16_t port) {
  std::string bytes;
  if (!ValidPort(port) || !Async[port].BufferStart) return bytes;
  const BufferDef& b = Async[port];
  bytes.reserve(b.Buffer_Used);
  for (const uint16_t* p = b.Buffer_Tail; p != b.Buffer_Head;) {
    if (*p != kOverflowMark && ((*p >> 8) & kDamagedStatusBits) == 0)
      bytes.push_back(static_cast<char>(*p & 0xFF));
    if (++p == b.Buffer_Max) p = b.BufferStart;
  }
  return bytes;
}

void Async_Putback(int16_t port, char ch) {
  if (!ValidPort(port) || !Async[port].BufferStart) return;
  BufferDef& b = Async[port];
  intoff();
  if (b.Buffer_Tail == b.BufferStart) b.Buffer_Tail = b.Buffer_Max;
  *--b.Buffer_Tail = static_cast<uint16_t>(0x0100 | static_cast<uint8_t>(ch));
  if (b.Buffer_Tail == b.Buffer_Head) {  // full: the newest goes
    if (b.Buffer_Head == b.BufferStart) b.Buffer_Head = b.Buffer_Max;
    *--b.Buffer_Head = 0xFF00;
  } else {
    ++b.Buffer_Used;
  }
  inton();
}

int16_t AsyncInitX(int16_t irq) {
  Async_Init();
  if (irq != 0)
    for (BufferDef& b : Async) b.Irq = static_cast<uint16_t>(irq + 8);
  return 1;
}

int16_t AsyncOpenX(int16_t port, uint16_t rate, char /*parity*/, int16_t /*bits*/, int16_t /*stop*/,
                   uint16_t entries, uint16_t send_bytes) {
  if (!ValidPort(port)) return 0;
  int row = 0;
  if (!PreparePort(port, rate, entries, send_bytes, false, &row)) return 0;
  intoff();
  HookVector(port);
  return FinishOpen(port);
}

void AsyncCloseX(int16_t port) {
  if (!ValidPort(port)) return;
  BufferDef& b = Async[port];
  if (b.line) {
    b.line->Release();
    b.line.reset();
    SetLineWaitFd(-1);
    b.line_ended = false;
    b.Open_Flag = 0;
    FreeRings(b);
    return;
  }
  if (!b.Open_Flag) return;
  b.ier = 0;
  b.Open_Flag = 0;
  FreeRings(b);
  setvec(b.Irq, b.Save_Offset, b.Save_Segment);
}

void Async_ReleaseLine(int16_t port) {
  if (!ValidPort(port)) return;
  const bool uart = !Async[port].line;
  AsyncCloseX(port);
  if (uart) RemoveUart(Async[port].Base);
}

uint32_t GetSystemHundreths() {
  uint16_t ticks[2];
  peekw(0x0040, 0x006C, ticks, 2);
  const uint32_t count = static_cast<uint32_t>(ticks[1]) << 16 | ticks[0];
  return count * 100 / 18;
}

uint16_t DeltaTime(uint32_t start) {
  return static_cast<uint16_t>(GetSystemHundreths() - start);
}

int16_t Async_ReceiveSlow(int16_t port, char* ch) {
  *ch = 0;
  if (!ValidPort(port)) return 0;
  BufferDef& b = Async[port];
  if (b.Buffer_Head == b.Buffer_Tail) Async_Pump(port);
  if (b.Buffer_Head == b.Buffer_Tail) return 0;
  return Async_Receive(port, ch);
}

bool Async_LineClosed(int16_t port) {
  if (!ValidPort(port)) return true;
  const BufferDef& b = Async[port];
  if (b.line) return b.line_ended && b.Buffer_Head == b.Buffer_Tail;
  if (!b.Open_Flag) return true;
  // A UART whose device is gone answers nothing: 0xFF.
  return inportb(b.Lsr) == 0xFF && b.Buffer_Head == b.Buffer_Tail;
}

int Async_WaitFd(int16_t port) {
  if (!ValidPort(port)) return -1;
  const BufferDef& b = Async[port];
  if (b.line) return b.line_ended ? -1 : b.line->Fd();
  const Uart* u = b.Open_Flag ? UartAt(b.Base) : nullptr;
  return u ? u->Fd() : -1;
}

int64_t Async_LastHeardMs(int16_t port) {
  return ValidPort(port) ? Async[port].heard_ms : 0;
}

int64_t Async_LastSentMs(int16_t port) {
  return ValidPort(port) ? Async[port].sent_ms : 0;
}

}  // namespace qv
