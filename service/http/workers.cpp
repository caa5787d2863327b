#include "http/workers.hpp"

#include <algorithm>
#include <iostream>

namespace lunavera::http {

Workers::Workers(int threads, int per_caller) : per_caller_(std::max(1, per_caller)) {
    for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { work(); });
}

Workers::~Workers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (auto& thread : threads_) thread.join();
}

void Workers::submit(const std::string& key, Task task) {
    {
        std::lock_guard lock(mutex_);
        auto& caller = callers_[key];
        caller.waiting.push_back(std::move(task));
        take_turn_if_ready(key, caller);
    }
    ready_.notify_one();
}

void Workers::take_turn_if_ready(const std::string& key, Caller& caller) {
    if (caller.in_turn || caller.waiting.empty() || caller.running >= per_caller_) return;
    caller.in_turn = true;
    turns_.push_back(key);
}

void Workers::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        ready_.wait(lock, [this] { return stopping_ || !turns_.empty(); });
        if (stopping_) return;
        const std::string key = std::move(turns_.front());
        turns_.pop_front();
        auto* caller = &callers_[key];
        caller->in_turn = false;
        Task task = std::move(caller->waiting.front());
        caller->waiting.pop_front();
        ++caller->running;
        take_turn_if_ready(key, *caller);
        lock.unlock();
        try {
            task();
        } catch (const std::exception& error) {
            std::cerr << "request task failed: " << error.what() << '\n';
        }
        task = nullptr;  // its captures go before the lock is taken again
        lock.lock();
        caller = &callers_[key];
        --caller->running;
        if (caller->running == 0 && caller->waiting.empty()) {
            callers_.erase(key);
        } else {
            take_turn_if_ready(key, *caller);
            ready_.notify_one();
        }
    }
}

}  // namespace lunavera::http
