#include "http/workers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <latch>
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

}  // namespace
}  // namespace lunavera::http
