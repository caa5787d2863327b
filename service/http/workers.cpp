/*
 * Runs submitted tasks on a fixed pool with per-caller fairness, all state guarded by one mutex.
 * callers_ holds each caller's waiting tasks and running count, line_ the callers with waiting
 * tasks, and asleep_ the idle threads. submit queues a task and wakes the last idled thread if it
 * may start. Each thread loops: it takes the next() turn, runs the task unlocked, then gives back
 * its counts.
 */
#include "http/workers.hpp"

#include <algorithm>
#include <iostream>

namespace lunavera::http {

Workers::Workers(int threads, int per_caller, int reserve)
    : threads_(std::max(1, threads)),
      per_caller_(std::max(1, per_caller)),
      reserve_(std::max(0, reserve)) {
    // sleepers_ is a deque, so emplace_back keeps earlier Sleeper references valid for threads
    // already started.
    for (int i = 0; i < threads_; ++i) {
        auto& sleeper = sleepers_.emplace_back();
        pool_.emplace_back([this, &sleeper] { work(sleeper); });
    }
}

Workers::~Workers() {
    std::vector<Sleeper*> woken;
    {
        std::lock_guard lock(mutex_);
        // Waiting tasks are never run after this: each thread leaves its loop when it next sees
        // stopping_.
        stopping_ = true;
        woken.swap(asleep_);
        for (auto* sleeper : woken) sleeper->woken = true;
    }
    for (auto* sleeper : woken) sleeper->wake.notify_one();
    for (auto& thread : pool_) thread.join();
}

bool Workers::may_start(const Caller& caller) const {
    const int idle = threads_ - running_;
    // Example with 4 threads, share 1, reserve 1 and 3 running: a caller running none may start
    // (idle 1 > 0); one already running 1 may not (idle 1 is not > 1).
    return caller.running < per_caller_ ? idle > 0 : idle > reserve_;
}

std::deque<Workers::Entry*>::iterator Workers::next() {
    // Callers beyond their share run at least per_caller_ tasks each, so few stand before
    // the first caller within it.
    const auto within = std::find_if(line_.begin(), line_.end(), [this](const Entry* entry) {
        return entry->second.running < per_caller_;
    });
    if (within != line_.end()) return within;
    // Only the front caller beyond its share is tried, keeping their turns in order.
    if (!line_.empty() && may_start(line_.front()->second)) return line_.begin();
    return line_.end();
}

void Workers::submit(std::string key, Task task) {
    Sleeper* woken = nullptr;
    {
        std::lock_guard lock(mutex_);
        auto& entry = *callers_.try_emplace(std::move(key)).first;
        auto& caller = entry.second;
        if (caller.waiting.empty()) line_.push_back(&entry);
        caller.waiting.push_back(std::move(task));
        // If the task may not start now, no thread is woken; a thread finishing a task looks for
        // the next turn before sleeping.
        if (!asleep_.empty() && may_start(caller)) {
            woken = asleep_.back();
            asleep_.pop_back();
            woken->woken = true;
        }
    }
    if (woken) woken->wake.notify_one();
}

void Workers::work(Sleeper& self) {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const auto turn = next();
        if (turn == line_.end()) {
            asleep_.push_back(&self);
            self.wake.wait(lock, [&self] { return self.woken; });
            self.woken = false;
            continue;
        }
        Entry& entry = **turn;
        line_.erase(turn);
        Caller& caller = entry.second;
        Task task = std::move(caller.waiting.front());
        caller.waiting.pop_front();
        // A caller with more waiting goes to the back, so callers take turns one task at a time.
        if (!caller.waiting.empty()) line_.push_back(&entry);
        ++caller.running;
        ++running_;
        lock.unlock();
        try {
            task();
        } catch (const std::exception& error) {
            std::cerr << "request task failed: " << error.what() << '\n';
        }
        task = nullptr;  // its captures go before the lock is taken again
        lock.lock();
        --running_;
        // Going on with the next task here needs no other thread: a finished task frees one
        // thread, which is this one.
        if (--caller.running == 0 && caller.waiting.empty()) {
            // Erased only when nothing runs or waits, so no pointer to the entry remains in line_
            // or on a running thread.
            callers_.erase(callers_.find(entry.first));
        }
    }
}

}  // namespace lunavera::http
