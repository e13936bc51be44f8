// The stored form of passwords: Argon2id through libsodium, in its
// self-describing text ($argon2id$v=19$m=...,t=...,p=...$salt$hash) with a
// 16-byte random salt.
#ifndef BROVAN_DB_PASSWORD_H_
#define BROVAN_DB_PASSWORD_H_

#include <string>
#include <string_view>

#include "lib/command_result.h"

// A new stored form of `password`, with a fresh salt. Fails only when
// libsodium cannot start or runs out of memory.
CommandResult<std::string> hash_password(std::string_view password);

// True when `stored` is in the stored form (as opposed to a password kept
// as it was sent by an older version).
bool is_stored_form(std::string_view stored);

// Checks `password` against `stored` in constant time. A value that is not
// in the stored form matches only by exact equality.
bool verify_password(std::string_view stored, std::string_view password);

#endif  // BROVAN_DB_PASSWORD_H_
