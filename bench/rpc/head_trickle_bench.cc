// The server's reading of a head that comes a byte at a time, as a
// trickling client sends it: every byte is one reading, up to the 64 KB
// bound. The loop thread does this for every connection, so it must stay
// near linear in the head's size.
//   head_trickle_bench [HEAD_BYTES]     (default 65536); exit 1 over 50 ms
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/http_request.h"

int main(int argc, char** argv) {
  size_t size = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64 * 1024;
  std::string head = "GET / HTTP/1.1\r\n";
  while (head.size() < size) head += head.size() % 64 == 0 ? "\r\nX-Note: " : "a";
  head.resize(size);
  std::string in;
  size_t checked = 0;
  long readings = 0;
  HeadParse p;
  auto start = std::chrono::steady_clock::now();
  for (char c : head) {
    in += c;
    p = parse_request_head(in, size, checked);
    ++readings;
    if (p.outcome != HeadParse::kIncomplete) break;
    checked = p.checked;
  }
  double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%zu-byte head, %ld readings: %.2f ms (outcome %d, status %d)\n", size, readings, ms,
              static_cast<int>(p.outcome), p.status);
  return ms <= 50 ? 0 : 1;
}
