#include "database/json.h"

#include <cstdio>
#include <unordered_set>

namespace qv {

namespace {

constexpr int kMaxDepth = 64;
// Far above a document of 20 000 sectors (about 25 values each); a bound on
// the memory a hostile file can take.
constexpr int kMaxValues = 2000000;

class Parser {
 public:
  Parser(std::string_view text, std::string* problem) : s_(text), problem_(problem) {}

  bool Document(JsonValue* out) {
    if (!Value(out, 0)) return false;
    SkipSpace();
    return pos_ == s_.size() || Fail("text after the end of the document");
  }

 private:
  bool Fail(const std::string& what) {
    *problem_ = "line " + std::to_string(line_) + ": " + what;
    return false;
  }
  void SkipSpace() {
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (c == '\n') ++line_;
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return;
      ++pos_;
    }
  }
  bool Take(char c) {
    SkipSpace();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool Word(std::string_view w) {
    if (s_.substr(pos_, w.size()) != w) return false;
    pos_ += w.size();
    return true;
  }

  bool Value(JsonValue* v, int depth) {
    if (depth > kMaxDepth) return Fail("nesting deeper than 64");
    if (++values_ > kMaxValues) return Fail("more than 2000000 values");
    SkipSpace();
    v->line = line_;
    if (pos_ == s_.size()) return Fail("the document ends where a value should be");
    const char c = s_[pos_];
    if (c == '{') return Object(v, depth);
    if (c == '[') return Array(v, depth);
    if (c == '"') {
      v->type = JsonValue::Type::kString;
      return String(&v->text);
    }
    if (c == '-' || (c >= '0' && c <= '9')) return Number(v);
    if (Word("true") || Word("false")) {
      v->type = JsonValue::Type::kBool;
      v->boolean = c == 't';
      return true;
    }
    if (Word("null")) return true;
    return Fail("not a JSON value");
  }

  bool Object(JsonValue* v, int depth) {
    v->type = JsonValue::Type::kObject;
    ++pos_;
    if (Take('}')) return true;
    std::unordered_set<std::string> keys;
    do {
      SkipSpace();
      std::string key;
      if (pos_ == s_.size() || s_[pos_] != '"') return Fail("a member name in quotes expected");
      if (!String(&key)) return false;
      if (!keys.insert(key).second) return Fail("\"" + key + "\" given twice");
      if (!Take(':')) return Fail("':' expected after \"" + key + "\"");
      JsonValue member;
      if (!Value(&member, depth + 1)) return false;
      v->members.push_back({std::move(key), std::move(member)});
    } while (Take(','));
    return Take('}') || Fail("',' or '}' expected");
  }

  bool Array(JsonValue* v, int depth) {
    v->type = JsonValue::Type::kArray;
    ++pos_;
    if (Take(']')) return true;
    do {
      JsonValue item;
      if (!Value(&item, depth + 1)) return false;
      v->items.push_back(std::move(item));
    } while (Take(','));
    return Take(']') || Fail("',' or ']' expected");
  }

  bool Number(JsonValue* v) {
    v->type = JsonValue::Type::kNumber;
    const bool negative = s_[pos_] == '-';
    if (negative) ++pos_;
    const size_t first = pos_;
    uint64_t magnitude = 0;
    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
      if (pos_ - first >= 18) return Fail("a number too large");
      magnitude = magnitude * 10 + static_cast<uint64_t>(s_[pos_++] - '0');
    }
    if (pos_ == first) return Fail("a digit expected");
    if (s_[first] == '0' && pos_ - first > 1) return Fail("a number with a leading zero");
    if (pos_ < s_.size() && (s_[pos_] == '.' || s_[pos_] == 'e' || s_[pos_] == 'E'))
      return Fail("a number that is not a whole number");
    v->number = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return true;
  }

  bool Hex4(unsigned* out) {
    if (pos_ + 4 > s_.size()) return Fail("a \\u escape cut short");
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = s_[pos_++];
      v <<= 4;
      if (c >= '0' && c <= '9') {
        v |= static_cast<unsigned>(c - '0');
      } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
        v |= static_cast<unsigned>((c | 0x20) - 'a' + 10);
      } else {
        return Fail("a \\u escape that is not hexadecimal");
      }
    }
    *out = v;
    return true;
  }

  // A UTF-8 sequence that starts at pos_ with lead; only U+0080 to U+00FF
  // (two bytes) stand for a byte.
  bool Utf8(unsigned char lead, std::string* out) {
    if ((lead & 0xE0) != 0xC0 || pos_ >= s_.size())
      return Fail("a character above 255 or not UTF-8");
    const unsigned char next = static_cast<unsigned char>(s_[pos_++]);
    const unsigned code = ((lead & 0x1Fu) << 6) | (next & 0x3Fu);
    if ((next & 0xC0) != 0x80 || code < 0x80 || code > 0xFF)
      return Fail("a character above 255 or not UTF-8");
    out->push_back(static_cast<char>(code));
    return true;
  }

  bool String(std::string* out) {
    ++pos_;
    for (;;) {
      if (pos_ >= s_.size()) return Fail("a string without its closing quote");
      const unsigned char c = static_cast<unsigned char>(s_[pos_++]);
      if (c == '"') return true;
      if (c < 0x20) return Fail("a control character inside a string");
      if (c >= 0x80) {
        if (!Utf8(c, out)) return false;
        continue;
      }
      if (c != '\\') {
        out->push_back(static_cast<char>(c));
        continue;
      }
      if (pos_ >= s_.size()) return Fail("a string without its closing quote");
      const char e = s_[pos_++];
      static constexpr std::string_view kFrom = "\"\\/bfnrt", kTo = "\"\\/\b\f\n\r\t";
      if (const size_t at = kFrom.find(e); at != std::string_view::npos) {
        out->push_back(kTo[at]);
        continue;
      }
      unsigned code = 0;
      if (e != 'u') return Fail("an unknown escape in a string");
      if (!Hex4(&code)) return false;
      if (code > 0xFF) return Fail("a character above 255");
      out->push_back(static_cast<char>(code));
    }
  }

  std::string_view s_;
  std::string* problem_;
  size_t pos_ = 0;
  int line_ = 1;
  int values_ = 0;
};

}  // namespace

const JsonValue* JsonValue::Find(std::string_view key) const {
  for (const auto& [name, value] : members)
    if (name == key) return &value;
  return nullptr;
}

bool ParseJson(std::string_view text, JsonValue* out, std::string* problem) {
  *out = JsonValue{};
  return Parser(text, problem).Document(out);
}

void AppendJsonString(std::string* out, std::string_view bytes) {
  out->push_back('"');
  for (char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(ch);
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", c);
      out->append(buf);
    } else {
      out->push_back(ch);
    }
  }
  out->push_back('"');
}

}  // namespace qv
