/*
 * Locks the shared connection and poisons it when a lock-holding guard is destroyed by unwinding.
 */
#include "db/db_state.h"

DbGuard::~DbGuard() {
  // More uncaught exceptions than at locking means unwinding began while this guard held the lock.
  if (state_ && lock_.owns_lock() && std::uncaught_exceptions() > exceptions_)
    state_->poisoned_.store(true);
}

db::Connection& DbGuard::conn() { return state_->conn_; }

void DbGuard::release() {
  if (lock_.owns_lock()) lock_.unlock();
}

CommandResult<DbGuard> DbState::lock() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (poisoned_.load()) return fail("Failed to acquire lock");
  return DbGuard(this, std::move(lock));
}
