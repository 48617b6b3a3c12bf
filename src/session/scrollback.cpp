#include "session/scrollback.h"

#include <new>

namespace qv {

bool AllocateScrollBuffer() {
  try {
    ScrollBuffer.assign(static_cast<size_t>(ScrollLength) + 1, 0xFF);
  } catch (const std::bad_alloc&) {
    return false;
  }
  ScrollIndex = 0;
  return true;
}

void ScrollStore(char c) {
  if (ScrollBuffer.empty() || ScrollLength == 0) return;
  if (c == '\b') {
    ScrollIndex = ScrollIndex == 0 ? ScrollLength - 1 : ScrollIndex - 1;
    return;
  }
  ScrollBuffer[ScrollIndex] = static_cast<uint8_t>(c);
  if (++ScrollIndex >= ScrollLength) ScrollIndex = 0;
}

void ResetScrollbackState() {
  ScrollLength = 64000;
  ScrollIndex = 0;
  ScrollBuffer.clear();
  ScrollingOn = 0;
}

}  // namespace qv
