#pragma once
// The scroll-back ring: every character received from the BBS is stored here.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

inline uint16_t ScrollLength = 64000;
inline uint16_t ScrollIndex = 0;
inline std::vector<uint8_t> ScrollBuffer;  // ScrollLength + 1 bytes, 0xFF = never written
inline int16_t ScrollingOn = 0;
inline uint16_t Pointer = 0;        // the view position while scrolling
inline char ScrollLine[1025] = {};  // the line being rebuilt for the view
inline constexpr const char* kScrollFileName = "scroll.txt";
// The capture file's path; the data-file selection sets it.
inline char CapPath[20] = "./CAPTURE.TXT";  // room for "./" + 12 + ".CAP"

// Allocates ScrollLength + 1 bytes of 0xFF. False when memory runs out.
bool AllocateScrollBuffer();
// The storing rule: a backspace steps the write position back, anything else
// is stored and the position advances, wrapping at length. The new position.
inline uint16_t ScrollStep(uint8_t* buffer, uint16_t length, uint16_t index, char c) {
  if (c == '\b') return index == 0 ? length - 1 : index - 1;
  buffer[index] = static_cast<uint8_t>(c);
  return index + 1 >= length ? 0 : index + 1;
}
inline void ScrollStore(char c) {
  if (ScrollBuffer.empty() || ScrollLength == 0) return;
  ScrollIndex = ScrollStep(ScrollBuffer.data(), ScrollLength, ScrollIndex, c);
}
// ScrollStore for each of n characters.
void ScrollStore(const char* text, size_t n);

void ResetScrollbackState();

// The view: shows the stored lines after position p over the live screen.
void FillScreen(uint16_t p);
// Clears ScrollingOn and shows the live screen again, exactly as it stands.
void LeaveScrollView();
// The program's own text that flows with the game's goes into the ring too.
void KeepOwnTextInScrollback();
// The scroll file's bytes into the ring (RestoreScroll without the file):
// the write position, then the ring, 0xFF where the bytes end. False when
// fewer than two bytes are given.
bool RestoreScrollBytes(const std::vector<uint8_t>& bytes);

// The capture file. Its path for CaptureOn 2: the data file's path with
// everything from the first '.' after the first character replaced by ".CAP".
void CapturePathFor(const char* path_name, char* out, size_t out_size);
// Opens CapPath as a text file (line feeds written as CR LF) for writing or,
// with append, for appending. False when it cannot be opened.
bool OpenCaptureFile(bool append);
void CloseCaptureFile();
// The path the open capture file was opened at, or "".
const std::string& OpenCapturePath();

// The view's keys and the scroll file (F1 saves, F2 restores).
void SaveScroll();
void RestoreScroll();
void ScrollHome();
void ArrowUp();
void PageUp();
void ScrollEnd();
void ArrowDown();
void PageDown();

// The search of the view. An ordinary key while the view is open: "/" and
// "?" begin a search of newer or older text (typed on the bottom row, Enter
// searches, ESC or Backspace on nothing gives up), "n" repeats the last one,
// "N" repeats it the other way. True when the key was the view's.
bool ScrollViewKey(int key);
// Gives up a search being typed (an extended key came instead).
void EndViewSearchPrompt();
void ResetScrollSearch();

}  // namespace qv
