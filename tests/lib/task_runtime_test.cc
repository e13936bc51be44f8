/*
 * Checks three guarantees of TaskRuntime: destroying it runs every task still queued, a task that
 * throws leaves its worker able to run later tasks, and a task may drop the last owner of the
 * runtime from one of its own worker threads.
 */
#include "lib/task_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

TEST(TaskRuntime, RunsEveryQueuedTaskBeforeItEnds) {
  std::atomic<int> ran{0};
  {
    TaskRuntime runtime(2);
    for (int i = 0; i < 100; ++i) runtime.spawn([&] { ran.fetch_add(1); });
  }
  EXPECT_EQ(ran.load(), 100);
}

TEST(TaskRuntime, ThrowingTaskKeepsItsWorker) {
  TaskRuntime runtime(1);
  runtime.spawn([] { throw std::runtime_error("stopped"); });
  std::promise<void> done;
  runtime.spawn([&] { done.set_value(); });
  EXPECT_EQ(done.get_future().wait_for(10s), std::future_status::ready);
}

TEST(TaskRuntime, CanBeDestroyedByItsOwnTask) {
  auto runtime = std::make_shared<TaskRuntime>(2);
  std::promise<void> ended;
  std::weak_ptr<TaskRuntime> watch = runtime;
  // The task holds the last owner and drops it on the worker.
  runtime->spawn([owner = runtime, &ended]() mutable {
    owner.reset();
    ended.set_value();
  });
  runtime.reset();
  ASSERT_EQ(ended.get_future().wait_for(10s), std::future_status::ready);
  // Teardown finishes on the worker after the task returns, so the loop polls the weak pointer for
  // up to about a second instead of checking it once.
  for (int i = 0; i < 1000 && !watch.expired(); ++i) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(watch.expired());
}
