#include "platform/console.h"

#include <cstdio>

#include "platform/headless_console.h"

namespace qv {

// Until SetConsole installs another: a headless console without input, so
// output is kept in its screen model and ReadKey reports ESC.
Console& detail::DefaultConsole() {
  static HeadlessConsole console;
  return console;
}

void SetConsole(Console* console) {
  detail::current_console = console;
}

void ConWrite(std::string_view text) {
  Con().WriteText(text);
}

void ConVPrintf(const char* format, va_list args) {
  char small[512];
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof small) {
    Con().WriteText(std::string_view(small, n));
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(big.data(), big.size(), format, args);
  big.resize(n);
  Con().WriteText(big);
}

void ConPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ConVPrintf(format, args);
  va_end(args);
}

}  // namespace qv
