#pragma once
// A small JSON reader and the string writer for the database's exchange file.
// Numbers are whole numbers; a string's characters are bytes 0 to 255 (a
// byte above 127 is written as \u00XX, and read back from that or from its
// UTF-8 form).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct JsonMember;

struct JsonValue {
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject };
  Type type = Type::kNull;
  bool boolean = false;
  int64_t number = 0;
  std::string text;                 // kString, as bytes
  std::vector<JsonValue> items;     // kArray
  std::vector<JsonMember> members;  // kObject, in file order
  int line = 0;                     // where the value starts

  // The member called key, or nullptr.
  const JsonValue* Find(std::string_view key) const;
};

struct JsonMember {
  std::string name;
  JsonValue value;
};

// Parses a whole document. false with *problem ("line 3: ...") for anything
// that is not JSON, a number that is not whole or does not fit 64 bits, a
// character above 255, a key given twice, nesting deeper than 64 or more
// than two million values.
bool ParseJson(std::string_view text, JsonValue* out, std::string* problem);

// bytes as a JSON string, quotes included.
void AppendJsonString(std::string* out, std::string_view bytes);

}  // namespace qv
