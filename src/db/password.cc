/*
 * Hashes and verifies passwords in libsodium's Argon2id text form, starting the library once;
 * stored values not in that form compare as plain text.
 */
#include "db/password.h"

#include <sodium.h>

namespace {

bool sodium_ready() {
  // The static runs sodium_init once, even across threads, and a failed start stays failed.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

CommandResult<std::string> hash_password(std::string_view password) {
  if (!sodium_ready()) return fail("password hashing is unavailable");
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return fail("password hashing ran out of memory");
  return std::string(out);
}

bool is_stored_form(std::string_view stored) { return stored.starts_with("$argon2id$"); }

bool verify_password(std::string_view stored, std::string_view password) {
  if (is_stored_form(stored)) {
    if (!sodium_ready()) return false;
    std::string s(stored);  // needs a terminated string
    return crypto_pwhash_str_verify(s.c_str(), password.data(), password.size()) == 0;
  }
  // sodium_memcmp needs equal lengths, so a length mismatch is rejected before the constant-time
  // comparison.
  if (stored.size() != password.size()) return false;
  return sodium_memcmp(stored.data(), password.data(), stored.size()) == 0;
}
