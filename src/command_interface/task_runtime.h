// The shared asynchronous runtime: a fixed pool of worker threads that run
// queued tasks. A task that must wait (for the network) does not block a
// worker: it hands its continuation to whoever completes the wait, which
// spawns it again.
#ifndef BROVAN_COMMAND_INTERFACE_TASK_RUNTIME_H_
#define BROVAN_COMMAND_INTERFACE_TASK_RUNTIME_H_

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TaskRuntime {
 public:
  explicit TaskRuntime(unsigned workers);
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;
  // Runs the tasks still queued, then joins the workers.
  ~TaskRuntime();

  // Queues `task`; safe from any thread, also from inside a task.
  void spawn(std::function<void()> task);

 private:
  void work();
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

#endif  // BROVAN_COMMAND_INTERFACE_TASK_RUNTIME_H_
