#include "http/workers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <latch>
#include <mutex>
#include <string>
#include <vector>

namespace lunavera::http {
namespace {

// One caller's tasks beyond its share wait in its own line while another caller's task runs on
// a free thread; they run once the caller's running ones end.
TEST(Workers, OneCallerCannotTakeEveryThread) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::mutex mutex;
    std::vector<std::string> started;
    std::latch first_three(3), all_ran(5);
    auto task = [&](std::string name, bool hold) {
        return [&, name, hold] {
            {
                std::lock_guard lock(mutex);
                started.push_back(name);
            }
            if (name != "a3" && name != "a4") first_three.count_down();
            if (hold) released.wait();
            all_ran.count_down();
        };
    };
    Workers workers(3, 2);
    for (const char* name : {"a1", "a2", "a3", "a4"}) workers.submit("a", task(name, true));
    workers.submit("b", task("b1", false));
    first_three.wait();  // b1 did not wait for a's tasks to end
    {
        std::lock_guard lock(mutex);
        auto first = started;
        std::sort(first.begin(), first.end());
        EXPECT_EQ(first, (std::vector<std::string>{"a1", "a2", "b1"}));
    }
    release.set_value();
    all_ran.wait();
    std::lock_guard lock(mutex);
    EXPECT_EQ(started.size(), 5u);
}

// Tasks that note the order they start in and hold their thread until their release is given.
class Starts {
  public:
    Workers::Task task(std::string name, std::shared_future<void> release) {
        return [this, name = std::move(name), release = std::move(release)] {
            {
                std::lock_guard lock(mutex_);
                names_.push_back(name);
            }
            changed_.notify_all();
            release.wait();
        };
    }
    // Until `count` tasks have started; then the names in starting order.
    std::vector<std::string> wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return names_.size() >= count; });
        return names_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> names_;
};

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

std::shared_future<void> released() {
    std::promise<void> release;
    release.set_value();
    return release.get_future().share();
}

// With nobody else waiting, one caller's tasks run on the idle threads beyond its share.
TEST(Workers, ALoneCallerUsesIdleThreadsBeyondItsShare) {
    Starts starts;
    std::promise<void> release;
    const auto held = release.get_future().share();
    Workers workers(4, 1, 1);
    for (const char* name : {"a1", "a2", "a3"}) workers.submit("a", starts.task(name, held));
    EXPECT_EQ(sorted(starts.wait_for(3)), (std::vector<std::string>{"a1", "a2", "a3"}));
    release.set_value();
}

// A caller holding all it may leaves the reserve idle: another caller starts on it at once,
// while the first caller's further tasks wait for its own to end.
TEST(Workers, AnotherCallerStartsAtOnceWhileOneHoldsAllItMay) {
    Starts starts;
    std::promise<void> release;
    const auto held = release.get_future().share();
    Workers workers(4, 1, 1);
    for (const char* name : {"a1", "a2", "a3", "a4", "a5"}) {
        workers.submit("a", starts.task(name, held));
    }
    starts.wait_for(3);
    workers.submit("b", starts.task("b1", held));
    EXPECT_EQ(sorted(starts.wait_for(4)), (std::vector<std::string>{"a1", "a2", "a3", "b1"}));
    release.set_value();
    EXPECT_EQ(sorted(starts.wait_for(6)),
              (std::vector<std::string>{"a1", "a2", "a3", "a4", "a5", "b1"}));
}

// A freed thread goes to a caller within its share before one beyond it, even one that has
// waited longer.
TEST(Workers, CallersWithinTheirShareGoFirst) {
    Starts starts;
    std::promise<void> release_first, release_second;
    Workers workers(2, 1, 0);
    workers.submit("a", starts.task("a1", release_first.get_future().share()));
    workers.submit("a", starts.task("a2", release_second.get_future().share()));
    starts.wait_for(2);
    workers.submit("a", starts.task("a3", released()));
    workers.submit("b", starts.task("b1", released()));
    release_first.set_value();
    const auto order = starts.wait_for(4);
    EXPECT_EQ(std::vector<std::string>(order.begin() + 2, order.end()),
              (std::vector<std::string>{"b1", "a3"}));
    release_second.set_value();
}

}  // namespace
}  // namespace lunavera::http
