// Feeds raw host bytes to the screen model, in two pieces split where the
// first byte says, and checks that the cursor and the replies stay in bounds.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/headless_console.h"
#include "platform/screen_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t split = data[0] % size;
  std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);
  split = split < all.size() ? split : all.size();

  qv::HeadlessConsole con;
  con.Write(all.substr(0, split));
  std::unique_ptr<qv::ScreenImage> saved = con.SaveScreen();
  con.Write(all.substr(split));
  qv::ScreenModel& m = con.model();
  if (m.CursorCol() < 1 || m.CursorCol() > 80 || m.CursorRow() < 1 || m.CursorRow() > 25) abort();
  if (con.TakeHostReplies().size() > 4096) abort();
  con.RestoreScreen(*saved);
  for (int r = 1; r <= 25; ++r)
    if (m.RowText(r).size() != 80) abort();
  return 0;
}
