/*
 * Runs posted tasks one at a time, in post order, on one worker thread that the constructor
 * starts. post queues a task under the mutex and wakes the worker, which runs each task with the
 * lock released. stop sets the flag and clears the queue, so the worker exits after its current
 * task.
 */
#include "realtime/fanout_thread.hpp"

#include <iostream>
#include <utility>

namespace lunavera::realtime {

FanoutThread::FanoutThread() : thread_([this] { run(); }) {}

FanoutThread::~FanoutThread() { stop(); }

void FanoutThread::post(Task task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
}

void FanoutThread::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        tasks_.clear();
    }
    ready_.notify_one();
    // Called from inside a task, stop skips the join because a thread cannot join itself; the
    // worker returns at its next check instead.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void FanoutThread::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (stopping_) return;
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        try {
            task();
        } catch (const std::exception& error) {
            std::cerr << "realtime fan-out failed: " << error.what() << '\n';
        }
        task = nullptr;  // its captures go before the lock is taken again
        lock.lock();
    }
}

}  // namespace lunavera::realtime
