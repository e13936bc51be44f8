// DbState: the one database connection of the process behind one lock.
//
// Every command body takes the lock for the whole of its database work. An
// exception that escapes while the lock is held poisons it: from then on
// every attempt to take it fails with "Failed to acquire lock".
#ifndef BROVAN_DB_DB_STATE_H_
#define BROVAN_DB_DB_STATE_H_

#include <atomic>
#include <exception>
#include <mutex>

#include "db/connection.h"
#include "lib/command_result.h"

class DbState;

// Holds the lock; gives the connection. Poisons the state when it is
// destroyed by an exception's unwinding.
class DbGuard {
 public:
  DbGuard(DbGuard&& other) noexcept
      : state_(other.state_), lock_(std::move(other.lock_)), exceptions_(other.exceptions_) {
    other.state_ = nullptr;
  }
  DbGuard(const DbGuard&) = delete;
  DbGuard& operator=(const DbGuard&) = delete;
  ~DbGuard();

  db::Connection& conn();
  db::Connection* operator->() { return &conn(); }

  // Releases the lock before the guard's end (for work done after it).
  void release();

 private:
  friend class DbState;
  DbGuard(DbState* state, std::unique_lock<std::mutex> lock)
      : state_(state), lock_(std::move(lock)), exceptions_(std::uncaught_exceptions()) {}
  DbState* state_;
  std::unique_lock<std::mutex> lock_;
  int exceptions_;
};

class DbState {
 public:
  explicit DbState(db::Connection conn) : conn_(std::move(conn)) {}
  DbState(const DbState&) = delete;
  DbState& operator=(const DbState&) = delete;

  // Blocks until the lock is free; "Failed to acquire lock" when poisoned.
  CommandResult<DbGuard> lock();

  bool poisoned() const { return poisoned_.load(); }

 private:
  friend class DbGuard;
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
  db::Connection conn_;
};

#endif  // BROVAN_DB_DB_STATE_H_
