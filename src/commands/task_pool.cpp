/*
 * Runs posted tasks on a fixed set of worker threads that share one first-in, first-out queue. The
 * queue is guarded by a mutex, and a condition variable wakes the workers. Destruction sets the
 * stop flag and empties the queue under the lock, then joins every worker once its current task
 * ends.
 */
#include "task_pool.hpp"

namespace lunavera::commands {

TaskPool::TaskPool(std::size_t threads) {
    threads_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

TaskPool::~TaskPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
}

void TaskPool::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        // Once destruction has begun, posted tasks are dropped without running.
        if (stopping_) return;
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
}

std::function<void(std::function<void()>)> TaskPool::runner() {
    return [this](std::function<void()> task) { post(std::move(task)); };
}

void TaskPool::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        // The task runs outside the lock, so post and the other workers are not held up while it
        // works.
        task();
    }
}

}  // namespace lunavera::commands
