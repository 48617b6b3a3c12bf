#pragma once
// Passwords kept as salted one-way hashes (the system's crypt, SHA-512), so
// that a file holding one never holds the word itself.
#include <string>
#include <string_view>

namespace qv {

// A new hash of word with a fresh random salt; "" when the system cannot
// make one.
std::string HashSecret(std::string_view word);
// True when word is the one hashed; the hash is compared in a time that does
// not depend on where it differs.
bool SecretMatches(std::string_view word, const std::string& hash);

}  // namespace qv
