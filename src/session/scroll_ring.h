#pragma once
// Steps through the scroll-back ring, for the view and its search. A line is
// the text after a position up to the next line feed; the view's positions
// are those line feeds (or ScrollIndex, the mark before the oldest text).
#include <cstddef>
#include <cstdint>
#include <string>

#include "session/scrollback.h"

namespace qv::scroll_ring {

inline bool Usable() {
  return ScrollLength > 0 && ScrollBuffer.size() > ScrollLength;
}

// The ring has wrapped once its last position has been written. Before that
// only 0..ScrollIndex-1 hold text, and the steps treat ScrollIndex as the
// mark before position 0, so the unwritten part is never shown.
inline bool Wrapped() {
  return ScrollBuffer[ScrollLength - 1] != 0xFF;
}

inline uint16_t Forward(uint16_t p) {
  if (!Wrapped() && p == ScrollIndex) return 0;
  return p + 1 == ScrollLength ? 0 : static_cast<uint16_t>(p + 1);
}

inline uint16_t Back(uint16_t p) {
  if (!Wrapped() && p == 0) return ScrollIndex;
  return p == 0 ? static_cast<uint16_t>(ScrollLength - 1) : static_cast<uint16_t>(p - 1);
}

inline bool AtLineFeed(uint16_t p) {
  return ScrollBuffer[p] == '\n';
}

// The position before the line that follows the one after p, or ScrollIndex
// when that line is the last (the live end).
inline uint16_t NextLine(uint16_t p) {
  p = Forward(p);
  while (p != ScrollIndex && !AtLineFeed(p)) p = Forward(p);
  return p;
}

// The position before the line above the one after p; ScrollIndex at the
// oldest line.
inline uint16_t PreviousLine(uint16_t p) {
  if (p == ScrollIndex) return p;
  p = Back(p);
  while (!AtLineFeed(p) && p != ScrollIndex) p = Back(p);
  return p;
}

// Printing characters begin..end of a line (escape sequences and carriage
// returns not counted).
struct ViewMark {
  size_t begin = 0, end = 0;
};

// The view's search: the match shown, and what the top row says instead of
// the text (the search prompt, or that nothing was found). The top row, as a
// terminal of 24 rows shows the view from its top.
struct ViewSearch {
  bool matched = false;
  uint16_t line = 0;  // the position before the matched line
  ViewMark mark;
  std::string top_row;
};
inline ViewSearch view_search;

}  // namespace qv::scroll_ring
