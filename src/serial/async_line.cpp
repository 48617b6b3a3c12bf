// Ports opened on a Line: what it delivers is stored as the interrupt
// handler stores good characters, as far as the ring has room.
#include <algorithm>
#include <cstring>

#include "machine/port_io.h"
#include "platform/clock.h"
#include "platform/wait.h"
#include "serial/async.h"

namespace qv {

namespace {

constexpr size_t kPumpBytes = 4096;

// What the open lines have queued, sent as far as they take it.
bool FlushLines() {
  bool queued = false;
  for (BufferDef& b : Async)
    if (b.line && !b.line_ended && b.line->Flush()) queued = true;
  return queued;
}

// n good characters known to fit: the ring cannot overflow.
void StoreGood(BufferDef& b, const uint8_t* bytes, size_t n) {
  uint16_t* ring = b.BufferStart;
  size_t head = b.Buffer_Head - ring;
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
  b.Buffer_Head = ring + head;
  b.Buffer_Used = static_cast<uint16_t>(b.Buffer_Used + n);
}

}  // namespace

int16_t Async_OpenLine(int16_t port, std::unique_ptr<Line> line, uint16_t entries) {
  if (port < 0 || port >= kAsyncPorts || entries > kMaxRingEntries || !line) return 0;
  if (entries < kMinRingEntries) entries = kMinRingEntries;
  Async_Close(port);
  BufferDef& b = Async[port];
  b.BufferStart = new uint16_t[entries]();
  b.Buffer_Head = b.Buffer_Tail = b.BufferStart;
  b.Buffer_Max = b.BufferStart + entries;
  b.Buffer_Size = entries;
  b.Buffer_Used = b.MaxBufferUsed = 0;
  b.line = std::move(line);
  b.line_ended = false;
  b.Open_Flag = 1;
  b.heard_ms = b.sent_ms = GetClock().NowMs();
  SetLineWaitFd(b.line->Fd());
  SetLineFlush(FlushLines);
  return 1;
}

void Async_Pump(int16_t port) {
  if (port < 0 || port >= kAsyncPorts) return;
  BufferDef& b = Async[port];
  if (!b.line) {
    if (b.Open_Flag) ServiceMachine();
    return;
  }
  if (b.line_ended) return;
  b.line->Flush();
  // A line never overflows the ring: what does not fit stays with the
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
    if (detail::receive_tap) detail::receive_tap(chunk, static_cast<size_t>(n));
    StoreGood(b, chunk, static_cast<size_t>(n));
    room -= static_cast<size_t>(n);
  }
}

}  // namespace qv
