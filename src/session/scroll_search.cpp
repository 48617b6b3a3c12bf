// Searching the scroll-back from its view: "/" for newer text, "?" for
// older, as in a pager; "n" repeats the search, "N" repeats it the other way.
// The match is marked in reverse video and brought into the view.
#include <cctype>
#include <string>

#include "platform/console.h"
#include "session/scroll_ring.h"
#include "session/scrollback.h"

namespace qv {

using namespace scroll_ring;

namespace {

constexpr int kViewRows = 25;
constexpr size_t kMaxQuery = 60;
constexpr char kPromptColours[] = "\x1b[0;1;37;44m";

struct SearchKeys {
  bool prompting = false;
  bool older = false;  // the direction of the search being typed or made last
  std::string typed;
  std::string last;
};
SearchKeys search;

// The printing characters of the line after position p, as the view counts
// them: escape sequences and carriage returns left out.
std::string SearchableText(uint16_t p) {
  std::string text;
  bool escape = false;
  for (p = Forward(p); p != ScrollIndex && !AtLineFeed(p); p = Forward(p)) {
    const unsigned char c = ScrollBuffer[p];
    if (escape) {
      escape = !(c >= 'A' && c != '[' && c < 0x80);
    } else if (c == 27) {
      escape = true;
    } else if (c >= ' ') {
      text.push_back(static_cast<char>(c));
    }
  }
  return text;
}

bool SameLetter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

bool MatchesAt(const std::string& text, size_t at, const std::string& query) {
  if (at + query.size() > text.size()) return false;
  for (size_t i = 0; i < query.size(); ++i)
    if (!SameLetter(text[at + i], query[i])) return false;
  return true;
}

// The match in text nearest to `from` in the search's direction (from
// excluded), ignoring case; npos when none. from npos: the whole line.
size_t FindInLine(const std::string& text, const std::string& query, bool older, size_t from) {
  if (query.size() > text.size()) return std::string::npos;
  const size_t last = text.size() - query.size();
  if (older) {
    size_t at = from == std::string::npos ? last : (from == 0 ? std::string::npos : from - 1);
    for (; at != std::string::npos && at <= last; --at)
      if (MatchesAt(text, at, query)) return at;
    return std::string::npos;
  }
  for (size_t at = from == std::string::npos ? 0 : from + 1; at <= last; ++at)
    if (MatchesAt(text, at, query)) return at;
  return std::string::npos;
}

// The rows a match is seen on: below the top row (where the search's prompt
// goes) and above the last (which a terminal of 24 rows does not show).
constexpr int kFirstSeenRow = 2, kLastSeenRow = kViewRows - 1;

// The position before the line on the view's row (or the last line).
uint16_t LineOnRow(int row) {
  uint16_t line = Pointer;
  for (int r = 1; r < row; ++r) {
    const uint16_t next = NextLine(line);
    if (next == ScrollIndex) break;
    line = next;
  }
  return line;
}

bool Seen(uint16_t wanted) {
  uint16_t line = Pointer;
  for (int row = 1; row <= kLastSeenRow; ++row) {
    if (row >= kFirstSeenRow && line == wanted) return true;
    line = NextLine(line);
    if (line == ScrollIndex) return false;
  }
  return false;
}

// The view moved so that the matched line is seen: on the second row, or
// on the last page when fewer lines than a screenful follow it.
void BringIntoView(uint16_t line) {
  if (Seen(line)) return;
  Pointer = PreviousLine(line);
  uint16_t below = line;
  for (int row = kFirstSeenRow; row < kViewRows; ++row) {
    below = NextLine(below);
    if (below != ScrollIndex) continue;
    Pointer = Back(ScrollIndex);
    for (int i = 0; i < kViewRows && Pointer != ScrollIndex; ++i) Pointer = PreviousLine(Pointer);
    return;
  }
}

// Line by line from the match (or the view's edge) towards older or newer
// text, to the oldest line or the live end.
bool Find(const std::string& query, bool older) {
  uint16_t line = LineOnRow(older ? kLastSeenRow : kFirstSeenRow);
  size_t from = std::string::npos;
  if (view_search.matched && Seen(view_search.line)) {
    line = view_search.line;
    from = view_search.mark.begin;
  }
  for (;;) {
    const size_t at = FindInLine(SearchableText(line), query, older, from);
    if (at != std::string::npos) {
      view_search.matched = true;
      view_search.line = line;
      view_search.mark = ViewMark{at, at + query.size()};
      BringIntoView(line);
      return true;
    }
    from = std::string::npos;
    if (older) {
      if (line == ScrollIndex) return false;
      line = PreviousLine(line);
    } else {
      const uint16_t next = NextLine(line);
      if (next == ScrollIndex) return false;
      line = next;
    }
  }
}

std::string TopRow(const std::string& text) {
  std::string row = text.substr(0, 79);
  row.resize(79, ' ');
  return kPromptColours + row + "\x1b[0m";
}

void Search(const std::string& query, bool older) {
  search.last = query;
  view_search.top_row.clear();
  if (!Find(query, older)) view_search.top_row = TopRow("Not found: " + query);
  FillScreen(Pointer);
}

void ShowPrompt() {
  view_search.top_row = TopRow((search.older ? "?" : "/") + search.typed + "_");
  FillScreen(Pointer);
}

// A key while the search is being typed: all of them are the prompt's.
void PromptKey(int key) {
  if (key == key::kEnter) {
    search.prompting = false;
    const std::string query = search.typed.empty() ? search.last : search.typed;
    if (query.empty()) {
      view_search.top_row.clear();
      FillScreen(Pointer);
    } else {
      Search(query, search.older);
    }
  } else if (key == key::kEsc || (key == key::kBackspace && search.typed.empty())) {
    EndViewSearchPrompt();
    FillScreen(Pointer);
  } else if (key == key::kBackspace) {
    search.typed.pop_back();
    ShowPrompt();
  } else if (key >= ' ' && key != 127 && search.typed.size() < kMaxQuery) {
    search.typed.push_back(static_cast<char>(key));
    ShowPrompt();
  }
}

}  // namespace

bool ScrollViewKey(int key) {
  if (!ScrollingOn || !Usable()) return false;
  if (search.prompting) {
    PromptKey(key);
    return true;
  }
  switch (key) {
    case '/':
    case '?':
      search.prompting = true;
      search.older = key == '?';
      search.typed.clear();
      ShowPrompt();
      return true;
    case 'n':
    case 'N':
      if (search.last.empty()) {
        view_search.top_row = TopRow("No search yet: / searches newer text, ? older text");
        FillScreen(Pointer);
      } else {
        Search(search.last, key == 'n' ? search.older : !search.older);
      }
      return true;
    default:
      return false;
  }
}

void EndViewSearchPrompt() {
  search.prompting = false;
  view_search.top_row.clear();
}

void ResetScrollSearch() {
  search = SearchKeys{};
  view_search = ViewSearch{};
}

}  // namespace qv
