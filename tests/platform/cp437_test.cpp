#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace qv {
namespace {

TEST(Cp437, GlyphsOfTheGameScreens) {
  struct Case {
    uint8_t byte;
    char32_t cp;
  };
  const Case cases[] = {
      {'A', U'A'},       {0x00, U' '},      {0x01, U'\u263A'}, {0x7F, U'\u2302'}, {0x80, U'\u00C7'},
      {0x82, U'\u00E9'}, {0xB0, U'\u2591'}, {0xB1, U'\u2592'}, {0xB2, U'\u2593'}, {0xB3, U'\u2502'},
      {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xDB, U'\u2588'}, {0xDC, U'\u2584'},
      {0xDF, U'\u2580'}, {0xE1, U'\u00DF'}, {0xF8, U'\u00B0'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUnicode(c.byte), c.cp) << int(c.byte);
}

// Every byte but NUL has a glyph of its own.
TEST(Cp437, TableIsOneToOne) {
  std::set<char32_t> seen;
  for (int b = 1; b < 256; ++b) EXPECT_TRUE(seen.insert(Cp437ToUnicode(b)).second) << b;
}

TEST(Cp437, Utf8Encoding) {
  EXPECT_EQ(Cp437ToUtf8("a\xb3\xdb\x82"), "a\u2502\u2588\u00e9");
  std::string s;
  AppendUtf8(s, U'\U0001F600');
  EXPECT_EQ(s, "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace qv
