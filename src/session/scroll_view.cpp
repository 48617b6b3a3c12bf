// The scroll-back view: paging through the ring with the cursor keys, the
// scroll file of F1 and F2, and the program's own text kept in the ring.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/file_io.h"
#include "session/scroll_ring.h"
#include "session/scrollback.h"

namespace qv {

namespace {

using namespace scroll_ring;

constexpr int kViewRows = 25;
constexpr size_t kMaxViewLine = 1024;

// Back n lines, stopping early at the oldest text (ScrollIndex).
void BackLines(int n) {
  for (int i = 0; i < n && Pointer != ScrollIndex; ++i) Pointer = PreviousLine(Pointer);
}

// Forward n lines; false when the live end (ScrollIndex) was reached.
bool ForwardLines(int n) {
  for (int i = 0; i < n; ++i) {
    Pointer = NextLine(Pointer);
    if (Pointer == ScrollIndex) return false;
  }
  return true;
}

// Back by `lines` from the top of the view; the first time from the top of
// the live screen.
void ScrollUp(int lines) {
  if (!Usable()) return;
  if (!ScrollingOn) {
    ScrollingOn = 1;
    Pointer = Back(ScrollIndex);
    BackLines(kViewRows);
  }
  if (Pointer == ScrollIndex) return;
  BackLines(lines);
  FillScreen(Pointer);
}

// Reaching the live end leaves the view.
void ScrollDown(int lines) {
  if (!Usable() || !ScrollingOn) return;
  if (!ForwardLines(lines)) {
    LeaveScrollView();
    return;
  }
  FillScreen(Pointer);
}

// The part of a stored line that fits its screen row: escape sequences kept
// whole, printing characters up to the right margin (one fewer on the last
// row, where the cursor would scroll the view away). The printing characters
// mark.begin..mark.end (counted as SearchableText counts them) are shown in
// reverse video.
std::string WithinRow(const char* line, size_t len, int width, ViewMark mark) {
  std::string out;
  int col = 0;
  size_t printed = 0;
  bool escape = false;
  const bool marking = mark.end > mark.begin;  // printed is counted only then
  auto in_mark = [&] { return marking && printed >= mark.begin && printed < mark.end; };
  for (size_t i = 0; i < len; ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (escape) {
      out.push_back(static_cast<char>(c));
      escape = !(c >= 'A' && c != '[' && c < 0x80);
      if (!escape && in_mark()) out += "\x1b[7m";  // the sequence may have reset it
    } else if (c == 27) {
      out.push_back(static_cast<char>(c));
      escape = true;
    } else if (c == '\r') {
      out.push_back(static_cast<char>(c));
      col = 0;
    } else if (c >= ' ') {
      if (marking && printed == mark.begin) out += "\x1b[7m";
      if (col < width) {
        out.push_back(static_cast<char>(c));
        ++col;
      }
      if (marking && ++printed == mark.end) out += "\x1b[27m";
    }
  }
  return out;
}

// What the scroll file's keys have to say: on the screen, but not in the
// ring they save and restore.
void Say(const std::string& text) {
  Con().WriteText(text);
}

}  // namespace

// The view is drawn over the live screen, which is left as it stands. The
// search's match is marked where its line is shown, and its prompt or
// verdict takes the top row.
void FillScreen(uint16_t p) {
  std::vector<std::string> rows;
  if (Usable()) {
    for (int row = 1; row <= kViewRows; ++row) {
      const uint16_t line = p;
      p = Forward(p);
      size_t len = 0;
      while (p != ScrollIndex && !AtLineFeed(p)) {
        if (len < kMaxViewLine) ScrollLine[len++] = static_cast<char>(ScrollBuffer[p]);
        p = Forward(p);
      }
      ScrollLine[len] = '\0';
      const ViewMark mark =
          view_search.matched && view_search.line == line ? view_search.mark : ViewMark{};
      if (std::strstr(ScrollLine, "[2J")) {
        rows.emplace_back();
      } else {
        rows.push_back(WithinRow(ScrollLine, len, row < kViewRows ? 80 : 79, mark));
      }
      if (p == ScrollIndex) break;
    }
  }
  if (!view_search.top_row.empty()) {
    if (rows.empty()) rows.emplace_back();
    rows.front() = view_search.top_row;
  }
  Con().ShowView(rows);
}

void LeaveScrollView() {
  ScrollingOn = 0;
  view_search = ViewSearch{};
  Con().CloseView();
}

void PageUp() {
  ScrollUp(kViewRows);
}
void ArrowUp() {
  ScrollUp(1);
}
void PageDown() {
  ScrollDown(kViewRows);
}
void ArrowDown() {
  ScrollDown(1);
}

void ScrollHome() {
  if (!Usable()) return;
  ScrollingOn = 1;
  Pointer = ScrollIndex;  // the oldest text follows it
  FillScreen(Pointer);
}

// Back to the live screen, as it stands.
void ScrollEnd() {
  if (!Usable() || !ScrollingOn) return;
  Pointer = Back(ScrollIndex);
  BackLines(kViewRows);
  LeaveScrollView();
}

void SaveScroll() {
  if (!Usable()) return;
  std::string bytes;
  bytes.push_back(static_cast<char>(ScrollIndex & 0xFF));
  bytes.push_back(static_cast<char>(ScrollIndex >> 8));
  bytes.append(reinterpret_cast<const char*>(ScrollBuffer.data()), ScrollLength + size_t{1});
  std::string error;
  if (!WriteFileAtomically(kScrollFileName, bytes, &error))
    Say("\nUnable to save " + std::string(kScrollFileName) + ": " + error + "\n");
}

bool RestoreScrollBytes(const std::vector<uint8_t>& bytes) {
  if (!Usable() || bytes.size() < 2) return false;
  uint16_t index = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
  const size_t ring = std::min(bytes.size() - 2, ScrollBuffer.size());
  std::fill(ScrollBuffer.begin(), ScrollBuffer.end(), 0xFF);
  std::copy(bytes.begin() + 2, bytes.begin() + 2 + static_cast<std::ptrdiff_t>(ring),
            ScrollBuffer.begin());
  ScrollIndex = index >= ScrollLength ? 0 : index;
  return true;
}

namespace {

// The program's colour changes not yet followed by text of its own: a
// change that nothing follows is not worth a place in the ring.
std::string pending_colours;
constexpr size_t kMaxPendingColours = 64;

bool OnlyEscapeSequences(std::string_view text) {
  bool escape = false;
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (escape) {
      escape = !(c >= 'A' && c != '[' && c < 0x80);
    } else if (c == 27) {
      escape = true;
    } else {
      return false;
    }
  }
  return true;
}

// Stored as the game's text is, a line feed as CR LF (as it was shown).
void StoreOwnText(std::string_view text) {
  if (OnlyEscapeSequences(text)) {
    if (pending_colours.size() + text.size() > kMaxPendingColours) pending_colours.clear();
    pending_colours.append(text);
    return;
  }
  for (char c : pending_colours) ScrollStore(c);
  pending_colours.clear();
  for (char c : text) {
    if (c == '\n') ScrollStore('\r');
    ScrollStore(c);
  }
}

}  // namespace

void KeepOwnTextInScrollback() {
  pending_colours.clear();
  SetOwnTextSink(&StoreOwnText);
}

void RestoreScroll() {
  if (!Usable()) return;
  std::vector<uint8_t> bytes;
  std::string error;
  const size_t want = 2 + ScrollLength + size_t{1};
  ReadResult r = ReadFileBytes(kScrollFileName, &bytes, &error, want);
  if (r != ReadResult::kOk || !RestoreScrollBytes(bytes)) {
    std::string text = "Unable to open scroll file";
    if (r == ReadResult::kOk) text += ": " + std::string(kScrollFileName) + " is too short";
    if (r == ReadResult::kError) text += ": " + error;
    Say(text + "\n");
  }
}

}  // namespace qv
