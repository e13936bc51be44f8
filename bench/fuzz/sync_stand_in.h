// A loopback stand-in for the order sync service that serves for as long
// as a fuzz run lasts: it reads each request whole and answers with a
// status chosen by its own seeded generator (mostly 200, sometimes an error
// status, a short delay or a connection closed without an answer). It keeps
// only counts, never the requests.
#ifndef BROVAN_BENCH_FUZZ_SYNC_STAND_IN_H_
#define BROVAN_BENCH_FUZZ_SYNC_STAND_IN_H_

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class SyncStandIn {
 public:
  SyncStandIn(uint64_t seed, int threads);
  ~SyncStandIn();
  SyncStandIn(const SyncStandIn&) = delete;
  SyncStandIn& operator=(const SyncStandIn&) = delete;

  // "http://127.0.0.1:<port>", or "" when it could not listen.
  std::string base_url() const;
  uint64_t requests() const { return requests_.load(); }
  // Requests whose first line was not "POST /api/sync_order HTTP/1.1".
  uint64_t unexpected() const { return unexpected_.load(); }

 private:
  void serve(uint64_t seed);
  void answer(int fd, uint64_t roll);

  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<uint64_t> requests_{0};
  std::atomic<uint64_t> unexpected_{0};
  std::vector<std::thread> threads_;
};

#endif  // BROVAN_BENCH_FUZZ_SYNC_STAND_IN_H_
