// login_user for the seeded administrator: one Argon2id verification plus
// the lookup, reported beside one bare libsodium hash and one bare
// verification with the same parameters in the same run, so the command's
// own cost is what is left over.
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/users.h"
#include "lib/settings.h"
#include "support/test_app.h"

namespace {

constexpr int kRuns = 9;

using Clock = std::chrono::steady_clock;

template <typename F>
double time_ms(F&& f) {
  auto start = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> runs) {
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

}  // namespace

int main() {
  if (sodium_init() < 0) return 1;
  TestApp t;
  const std::string password = settings().initial_admin_password;
  char stored[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(stored, password.data(), password.size(),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return 1;

  // Interleaved, so that all three see the same load on the machine.
  std::vector<double> login, hash, verify;
  for (int i = 0; i < kRuns; ++i) {
    login.push_back(time_ms([&] {
      if (!login_user(t.state(), "admin", password)) std::fprintf(stderr, "login failed\n");
    }));
    hash.push_back(time_ms([&] {
      char out[crypto_pwhash_STRBYTES];
      if (crypto_pwhash_str(out, password.data(), password.size(),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE,
                            crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        std::fprintf(stderr, "hash failed\n");
    }));
    verify.push_back(time_ms([&] {
      if (crypto_pwhash_str_verify(stored, password.data(), password.size()) != 0)
        std::fprintf(stderr, "verify failed\n");
    }));
  }
  std::printf("login_user (admin, right password): %.2f ms (median of %d)\n", median(login), kRuns);
  std::printf("bare crypto_pwhash_str (Argon2id interactive): %.2f ms\n", median(hash));
  std::printf("bare crypto_pwhash_str_verify: %.2f ms\n", median(verify));
  return 0;
}
