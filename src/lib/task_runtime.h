// The shared asynchronous runtime: a fixed pool of worker threads that run
// queued tasks. A task that must wait (for the network) does not block a
// worker: it hands its continuation to whoever completes the wait, which
// spawns it again.
#ifndef BROVAN_LIB_TASK_RUNTIME_H_
#define BROVAN_LIB_TASK_RUNTIME_H_

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TaskRuntime {
 public:
  explicit TaskRuntime(unsigned workers);
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;
  // Lets the workers finish the tasks still queued, then joins them. May
  // run on one of its own workers (when a task dropped the last owner):
  // that worker is let go instead and ends after its current task.
  ~TaskRuntime();

  // Queues `task`; safe from any thread, also from inside a task.
  void spawn(std::function<void()> task);

 private:
  // Shared with the workers, so a worker let go by the destructor can
  // still see that it has to stop.
  struct Queue {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
  };
  static void work(const std::shared_ptr<Queue>& queue);
  std::shared_ptr<Queue> queue_;
  std::vector<std::thread> workers_;
};

#endif  // BROVAN_LIB_TASK_RUNTIME_H_
