#pragma once
// The full-screen notes editor of /b and /c: a buffer of fixed 80-character
// lines (81 bytes each, NUL-ended) edited in place, in insert or overwrite
// mode, through a window of 20 lines.
#include <cstdint>

namespace qv {

inline constexpr int kNoteWindowRows = 20;

// Edits the buffer of NumNoteLines lines until ESC; the owner saves it. A
// buffer of fewer than 20 lines is left alone. NUL bytes in a line are taken
// as blanks; other control characters are shown as a dot and kept until
// edited, and typed ones are ignored, so the screen always shows the buffer.
void EditNotes(char* Notes, const char* Heading, int16_t NumNoteLines);

}  // namespace qv
