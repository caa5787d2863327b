#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace lunavera::http {

// The threads that answer requests, apart from the network threads so that slow answers never
// hold up reading, writing or realtime delivery. Each caller has a share of `per_caller` tasks
// at once. Beyond its share a caller may still use threads nobody else wants, but only while
// `reserve` threads stay idle: tasks cannot be stopped once started, so one caller's slow
// requests must never hold every thread, and a caller who comes next starts at once. When a
// thread frees, callers within their share go first; callers take turns in the order their
// tasks became ready.
class Workers {
  public:
    using Task = std::function<void()>;

    Workers(int threads, int per_caller, int reserve = 1);
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    // Finishes the running tasks; those still waiting are dropped.
    ~Workers();

    void submit(std::string caller, Task task);

  private:
    struct Caller {
        std::deque<Task> waiting;
        int running = 0;
    };
    using Callers = std::unordered_map<std::string, Caller>;
    using Entry = Callers::value_type;
    // One per thread: the thread idle longest stays asleep, the one that idled last (its
    // caches warm) is woken.
    struct Sleeper {
        std::condition_variable wake;
        bool woken = false;
    };

    void work(Sleeper& self);
    bool may_start(const Caller& caller) const;
    // The caller in line_ whose task starts next, or line_.end().
    std::deque<Entry*>::iterator next();

    const int threads_;
    const int per_caller_;
    const int reserve_;
    std::mutex mutex_;
    // Nodes stay put when the map grows, so line_ and the running threads hold them directly.
    Callers callers_;
    std::deque<Entry*> line_;  // the callers with waiting tasks, each once
    int running_ = 0;
    std::vector<Sleeper*> asleep_;
    bool stopping_ = false;
    std::deque<Sleeper> sleepers_;
    std::vector<std::jthread> pool_;
};

}  // namespace lunavera::http
