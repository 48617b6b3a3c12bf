#include "sim/console.h"

#include <cctype>

namespace qv::sim {

void Console::Write(std::string_view s) {
  if (s.empty()) return;
  t_.Write(s);
  at_line_start_ = s.back() == '\n' || s.back() == '\r';
}

void Console::EndLine() {
  if (!at_line_start_) Write("\r\n");
}

int Console::RawKey() {
  t_.Flush();
  int c = t_.Read();
  if (c < 0) throw Hangup{};
  return c;
}

int Console::Key() {
  for (;;) {
    int c;
    if (pending_ >= 0) {
      c = pending_;
      pending_ = -1;
    } else {
      c = RawKey();
    }
    bool was_cr = after_cr_;
    after_cr_ = c == '\r';
    if (c == '\r') return kEnter;
    if (c == '\n' || c == 0) {
      if (was_cr || c == 0) continue;  // CR LF, CR NUL: one Enter; NUL: nothing
      return kEnter;
    }
    if (c == 127 || c == kBackspace) return kBackspace;
    if (c == 27) {
      // ESC [ ... final byte, or ESC O x: a terminal key sequence, dropped.
      // A lone ESC is dropped too; the key after it counts.
      int d = RawKey();
      if (d == '[' || d == 'O') {
        for (int e = RawKey(); e < 0x40 || e > 0x7e; e = RawKey()) {
        }
        continue;
      }
      pending_ = d;
      continue;
    }
    return c;
  }
}

std::string Console::ReadText(size_t max_len) {
  std::string text;
  for (;;) {
    int k = Key();
    if (k == kEnter) return text;
    if (k == kBackspace) {
      if (!text.empty()) {
        text.pop_back();
        Write("\b \b");
      }
      continue;
    }
    if (k < 32 || k > 126 || text.size() >= max_len) continue;
    text.push_back(static_cast<char>(k));
    Write(std::string(1, static_cast<char>(k)));
  }
}

std::optional<int64_t> Console::ReadNumber(int max_digits) {
  std::string digits;
  for (;;) {
    int k = Key();
    if (k == kEnter) break;
    if (k == kBackspace) {
      if (!digits.empty()) {
        digits.pop_back();
        Write("\b \b");
      }
      continue;
    }
    if (!std::isdigit(k) || static_cast<int>(digits.size()) >= max_digits) continue;
    digits.push_back(static_cast<char>(k));
    Write(std::string(1, static_cast<char>(k)));
  }
  if (digits.empty()) return std::nullopt;
  return std::stoll(digits);
}

bool Console::ReadYesNo(bool default_yes) {
  int k = Key();
  bool yes = k == kEnter ? default_yes : (k == 'y' || k == 'Y');
  Write(yes ? "Yes" : "No");
  return yes;
}

}  // namespace qv::sim
