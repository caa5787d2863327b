#pragma once
// Matching and fan-out on a thread of their own: the writers queue their committed changes
// here in commit order and answer at once, whatever the subscribers cost.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace lunavera::realtime {

class FanoutThread {
  public:
    using Task = std::function<void()>;

    FanoutThread();
    FanoutThread(const FanoutThread&) = delete;
    FanoutThread& operator=(const FanoutThread&) = delete;
    ~FanoutThread();

    // Runs the task after those posted before it, one at a time.
    void post(Task task);
    // Lets the task in hand finish and drops the rest; later posts are dropped too.
    void stop();

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Task> tasks_;
    bool stopping_ = false;
    std::thread thread_;  // last: starts once the rest is ready
};

}  // namespace lunavera::realtime
