#include "platform/secret.h"

#include <crypt.h>

#include <cstring>

namespace qv {

namespace {

std::string CryptWith(std::string_view word, const char* setting) {
  crypt_data data{};
  const std::string w(word);
  const char* out = crypt_r(w.c_str(), setting, &data);
  std::string hash = out && out[0] != '*' ? out : "";
  explicit_bzero(&data, sizeof data);
  return hash;
}

bool SameBytes(const std::string& a, const std::string& b) {
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

std::string HashSecret(std::string_view word) {
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  // No random bytes given: the library takes them from the system.
  if (!crypt_gensalt_rn("$6$", 0, nullptr, 0, setting, sizeof setting)) return "";
  return CryptWith(word, setting);
}

bool SecretMatches(std::string_view word, const std::string& hash) {
  if (hash.empty() || hash[0] != '$') return false;
  const std::string again = CryptWith(word, hash.c_str());
  return !again.empty() && SameBytes(again, hash);
}

}  // namespace qv
