#pragma once
// Code page 437, the PC's character set, as Unicode: the glyphs the DOS
// screen shows for every byte, control bytes included.
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// The Unicode code point shown for a CP437 byte.
char32_t Cp437ToUnicode(uint8_t byte);
// The CP437 byte that shows code point cp, or -1 when there is none.
int UnicodeToCp437(char32_t cp);
// CP437 text as UTF-8.
std::string Cp437ToUtf8(std::string_view text);
// Appends code point cp to out as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace qv
