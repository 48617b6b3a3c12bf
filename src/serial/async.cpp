#include "serial/async.h"

#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "platform/wait.h"

namespace qv {

namespace {

constexpr size_t kPumpBytes = 4096;
ReceiveTap receive_tap = nullptr;

bool ValidPort(int16_t port) {
  return port >= 0 && port < kAsyncPorts;
}

// What the open lines have queued, sent as far as they take it.
bool FlushLines() {
  bool queued = false;
  for (BufferDef& b : Async)
    if (b.line && !b.line_ended && b.line->Flush()) queued = true;
  return queued;
}

uint16_t Next(const BufferDef& b, uint16_t i) {
  return i + 1 == b.Buffer_Size ? 0 : i + 1;
}
uint16_t Prev(const BufferDef& b, uint16_t i) {
  return i == 0 ? b.Buffer_Size - 1 : i - 1;
}

// Async_Store for n good characters known to fit: the ring cannot overflow.
void StoreGood(BufferDef& b, const uint8_t* bytes, size_t n) {
  uint16_t* ring = b.ring.data();
  size_t head = b.Buffer_Head;
  for (size_t left = n; left > 0;) {
    // Up to the ring's end at a time.
    const size_t run = std::min(left, size_t{b.Buffer_Size} - head);
    size_t i = 0;
    for (; i + 16 <= run; i += 16) {  // sixteen at a time
      using Bytes = uint8_t __attribute__((vector_size(16)));
      using Entries = uint16_t __attribute__((vector_size(32)));
      Bytes in;
      std::memcpy(&in, bytes + i, sizeof in);
      const Entries e = __builtin_convertvector(in, Entries) | 0x0100;
      std::memcpy(ring + head + i, &e, sizeof e);
    }
    for (; i < run; ++i) ring[head + i] = static_cast<uint16_t>(0x0100 | bytes[i]);
    bytes += run;
    left -= run;
    head = head + run == b.Buffer_Size ? 0 : head + run;
  }
  b.Buffer_Head = static_cast<uint16_t>(head);
  b.Buffer_Used = static_cast<uint16_t>(b.Buffer_Used + n);
}

}  // namespace

int16_t Async_Init() {
  for (int p = 0; p < kAsyncPorts; ++p) Async_Close(static_cast<int16_t>(p));
  return 1;
}

int16_t Async_OpenLine(int16_t port, std::unique_ptr<Line> line, uint16_t entries) {
  if (!ValidPort(port) || entries > kMaxRingEntries || !line) return 0;
  if (entries < kMinRingEntries) entries = kMinRingEntries;
  Async_Close(port);
  BufferDef& b = Async[port];
  b.ring.assign(entries, 0);
  b.Buffer_Size = entries;
  b.line = std::move(line);
  b.Open_Flag = 1;
  b.heard_ms = b.sent_ms = GetClock().NowMs();
  SetLineWaitFd(b.line->Fd());
  SetLineFlush(FlushLines);
  return 1;
}

void Async_Close(int16_t port) {
  if (!ValidPort(port)) return;
  BufferDef& b = Async[port];
  if (b.line) {
    b.line->Release();
    SetLineWaitFd(-1);
  }
  b = BufferDef{};
}

void Async_Store(int16_t port, uint16_t entry) {
  if (!ValidPort(port)) return;
  BufferDef& b = Async[port];
  if (b.Buffer_Size == 0) return;
  b.ring[b.Buffer_Head] = entry;
  b.Buffer_Head = Next(b, b.Buffer_Head);
  if (b.Buffer_Head == b.Buffer_Tail) {
    b.Buffer_Tail = Next(b, b.Buffer_Tail);
    b.ring[b.Buffer_Tail] = kOverflowMark;
    b.Buffer_Overflow = 1;
  } else {
    ++b.Buffer_Used;
  }
}

void SetReceiveTap(ReceiveTap tap) {
  receive_tap = tap;
}

void Async_Pump(int16_t port) {
  if (!ValidPort(port)) return;
  BufferDef& b = Async[port];
  if (!b.line || b.line_ended) return;
  b.line->Flush();
  // A transport never overflows the ring: what does not fit stays with the
  // system. Reading a few kilobytes at a time keeps the ring's busy part in
  // the cache; the system holds the rest.
  size_t room = b.Buffer_Size > 0 ? b.Buffer_Size - 1u - b.Buffer_Used : 0;
  if (room > kPumpBytes) room = kPumpBytes;
  uint8_t chunk[kPumpBytes];
  while (room > 0) {
    long n = b.line->Read(chunk, room < sizeof chunk ? room : sizeof chunk);
    if (n < 0) {
      b.line_ended = true;
      SetLineWaitFd(-1);
      return;
    }
    if (n == 0) return;
    b.heard_ms = GetClock().NowMs();
    if (receive_tap) receive_tap(chunk, static_cast<size_t>(n));
    StoreGood(b, chunk, static_cast<size_t>(n));
    room -= static_cast<size_t>(n);
  }
}

int16_t Async_ReceiveSlow(int16_t port, char* ch) {
  *ch = 0;
  if (!ValidPort(port)) return 0;
  BufferDef& b = Async[port];
  if (b.Buffer_Head == b.Buffer_Tail) Async_Pump(port);
  if (b.Buffer_Head == b.Buffer_Tail) return 0;
  return Async_Receive(port, ch);
}

int16_t Async_Send(int16_t port, char ch) {
  if (!ValidPort(port) || !Async[port].line || Async[port].line_ended) return -1;
  Async[port].sent_ms = GetClock().NowMs();
  uint8_t byte = static_cast<uint8_t>(ch);
  return Async[port].line->Write(&byte, 1) ? 0 : -1;
}

void Async_Putback(int16_t port, char ch) {
  if (!ValidPort(port)) return;
  BufferDef& b = Async[port];
  if (b.Buffer_Size == 0) return;
  b.Buffer_Tail = Prev(b, b.Buffer_Tail);
  b.ring[b.Buffer_Tail] = 0x0100 | static_cast<uint8_t>(ch);
  if (b.Buffer_Tail == b.Buffer_Head) {
    b.Buffer_Head = Prev(b, b.Buffer_Head);
    b.ring[b.Buffer_Head] = 0xFF00;
  } else {
    ++b.Buffer_Used;
  }
}

bool Async_LineClosed(int16_t port) {
  if (!ValidPort(port)) return true;
  const BufferDef& b = Async[port];
  if (!b.line) return true;
  return b.line_ended && b.Buffer_Head == b.Buffer_Tail;
}

int Async_WaitFd(int16_t port) {
  if (!ValidPort(port) || !Async[port].line || Async[port].line_ended) return -1;
  return Async[port].line->Fd();
}

int64_t Async_LastHeardMs(int16_t port) {
  return ValidPort(port) ? Async[port].heard_ms : 0;
}

int64_t Async_LastSentMs(int16_t port) {
  return ValidPort(port) ? Async[port].sent_ms : 0;
}

}  // namespace qv
