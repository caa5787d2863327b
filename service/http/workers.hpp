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
// hold up reading, writing or realtime delivery. One caller runs at most `per_caller` tasks at
// once; its further tasks wait in its own line, so that one caller's slow requests leave the
// other threads to everyone else. Callers take turns in the order their tasks became ready.
class Workers {
  public:
    using Task = std::function<void()>;

    Workers(int threads, int per_caller);
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    // Finishes the running tasks; those still waiting are dropped.
    ~Workers();

    void submit(const std::string& caller, Task task);

  private:
    struct Caller {
        std::deque<Task> waiting;
        int running = 0;
        bool in_turn = false;  // in turns_
    };
    void work();
    // Puts the caller in line if it has a task it may start.
    void take_turn_if_ready(const std::string& key, Caller& caller);

    const int per_caller_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::unordered_map<std::string, Caller> callers_;
    std::deque<std::string> turns_;
    bool stopping_ = false;
    std::vector<std::jthread> threads_;
};

}  // namespace lunavera::http
