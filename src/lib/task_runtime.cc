#include "lib/task_runtime.h"

#include <exception>

TaskRuntime::TaskRuntime(unsigned workers) : queue_(std::make_shared<Queue>()) {
  if (workers == 0) workers = 1;
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([q = queue_] { work(q); });
}

TaskRuntime::~TaskRuntime() {
  {
    std::lock_guard<std::mutex> lock(queue_->mutex);
    queue_->stopping = true;
  }
  queue_->ready.notify_all();
  for (auto& t : workers_) {
    if (t.get_id() == std::this_thread::get_id())
      t.detach();
    else
      t.join();
  }
}

void TaskRuntime::spawn(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(queue_->mutex);
    queue_->tasks.push_back(std::move(task));
  }
  queue_->ready.notify_one();
}

void TaskRuntime::work(const std::shared_ptr<Queue>& q) {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(q->mutex);
      q->ready.wait(lock, [&] { return q->stopping || !q->tasks.empty(); });
      if (q->tasks.empty()) return;
      task = std::move(q->tasks.front());
      q->tasks.pop_front();
    }
    // A task that throws must not take its worker down; command tasks
    // answer their own calls before they could get here.
    try {
      task();
    } catch (...) {
    }
    // Dropped here, inside the loop, so the runtime may be destroyed by it.
    task = nullptr;
  }
}
