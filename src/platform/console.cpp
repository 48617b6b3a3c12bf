#include "platform/console.h"

#include <cstdio>

namespace qv {

namespace {

// Used only until a real or headless console is installed: discards output
// and reports that input has ended.
class NullConsole : public Console {
 public:
  void Write(std::string_view) override {}
  void Flush() override {}
  int WhereX() override { return 1; }
  int WhereY() override { return 1; }
  void GotoXY(int, int) override {}
  void ClrEol() override {}
  void ClrScr() override {}
  std::unique_ptr<ScreenImage> SaveScreen() override { return std::make_unique<ScreenImage>(); }
  void RestoreScreen(const ScreenImage&) override {}
  std::string TakeHostReplies() override { return {}; }
  bool KeyPressed() override { return false; }
  int ReadKey() override { return key::kEsc; }
};

NullConsole null_console;
Console* current_console = &null_console;

}  // namespace

Console& Con() {
  return *current_console;
}

void SetConsole(Console* console) {
  current_console = console ? console : &null_console;
}

void ConWrite(std::string_view text) {
  Con().Write(text);
}

void ConVPrintf(const char* format, va_list args) {
  char small[512];
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof small) {
    Con().Write(std::string_view(small, n));
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(big.data(), big.size(), format, args);
  big.resize(n);
  Con().Write(big);
}

void ConPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ConVPrintf(format, args);
  va_end(args);
}

}  // namespace qv
