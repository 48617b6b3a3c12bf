#include "session/scrollback.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "session/primitives.h"

namespace qv {

bool AllocateScrollBuffer() {
  try {
    ScrollBuffer.assign(static_cast<size_t>(ScrollLength) + 1, 0xFF);
  } catch (const std::bad_alloc&) {
    return false;
  }
  ScrollIndex = 0;
  KeepOwnTextInScrollback();
  return true;
}

void ScrollStore(const char* text, size_t n) {
  if (ScrollBuffer.empty() || ScrollLength == 0) return;
  uint8_t* const buffer = ScrollBuffer.data();
  const uint16_t length = ScrollLength;
  uint16_t index = ScrollIndex;
  while (n > 0) {
    if (n < 32 || index >= length || *text == '\b') {
      index = ScrollStep(buffer, length, index, *text++);
      --n;
      continue;
    }
    // Up to the next backspace or the buffer's end: a copy.
    const void* backspace = std::memchr(text, '\b', n);
    size_t run = backspace ? static_cast<size_t>(static_cast<const char*>(backspace) - text) : n;
    if (run > size_t{length} - index) run = size_t{length} - index;
    std::memcpy(buffer + index, text, run);
    index = static_cast<uint16_t>(index + run == length ? 0 : index + run);
    text += run;
    n -= run;
  }
  ScrollIndex = index;
}

void ResetScrollbackState() {
  ScrollLength = 64000;
  ScrollIndex = 0;
  ScrollBuffer.clear();
  ScrollingOn = 0;
  Pointer = 0;
  ResetScrollSearch();
  KeepOwnTextInScrollback();
}

}  // namespace qv

namespace qv {

namespace {

// The stream behind a capture FILE: a DOS text file, so a line feed goes out
// as carriage return and line feed.
ssize_t TextWrite(void* cookie, const char* buf, size_t size) {
  std::FILE* f = static_cast<std::FILE*>(cookie);
  for (size_t i = 0; i < size; ++i) {
    if (buf[i] == '\n' && std::fputc('\r', f) == EOF) return -1;
    if (std::fputc(static_cast<unsigned char>(buf[i]), f) == EOF) return -1;
  }
  return static_cast<ssize_t>(size);
}

int TextClose(void* cookie) {
  return std::fclose(static_cast<std::FILE*>(cookie));
}

std::string capture_open_path;

}  // namespace

void CapturePathFor(const char* path_name, char* out, size_t out_size) {
  std::string p = path_name;
  size_t dot = p.empty() ? std::string::npos : p.find('.', 1);
  if (dot != std::string::npos) p.erase(dot);
  p += ".CAP";
  std::snprintf(out, out_size, "%s", p.c_str());
}

bool OpenCaptureFile(bool append) {
  CloseCaptureFile();
  std::FILE* raw = std::fopen(CapPath, append ? "ab" : "wb");
  if (!raw) return false;
  cookie_io_functions_t io = {nullptr, TextWrite, nullptr, TextClose};
  CaptureFile = fopencookie(raw, "w", io);
  if (!CaptureFile) {
    std::fclose(raw);
    return false;
  }
  capture_open_path = CapPath;
  return true;
}

void CloseCaptureFile() {
  if (CaptureFile) std::fclose(CaptureFile);
  CaptureFile = nullptr;
  capture_open_path.clear();
}

const std::string& OpenCapturePath() {
  return capture_open_path;
}

}  // namespace qv
