// The one arithmetic rule for amounts: signed 64-bit two's complement that
// wraps around on overflow. Overflow is no error and never undefined; the
// database computes with the same rule through the SQL functions of
// db/wrapping_functions.h.
#ifndef BROVAN_LIB_WRAPPING_H_
#define BROVAN_LIB_WRAPPING_H_

#include <cstdint>

inline int64_t wrapping_add(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

inline int64_t wrapping_sub(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

inline int64_t wrapping_mul(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

#endif  // BROVAN_LIB_WRAPPING_H_
