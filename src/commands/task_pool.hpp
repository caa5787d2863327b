#pragma once
// The task threads on which plug-in commands run, so the UI thread never waits for them.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lunavera::commands {

class TaskPool {
  public:
    explicit TaskPool(std::size_t threads);
    // Waits for the running tasks; tasks not yet started are dropped.
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    void post(std::function<void()> task);
    // A runner for DispatcherParts::tasks; the pool must outlive it.
    std::function<void(std::function<void()>)> runner();

  private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace lunavera::commands
