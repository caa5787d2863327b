#include "realtime/fanout_thread.hpp"

#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <mutex>
#include <vector>

namespace lunavera::realtime {
namespace {

// A post returns while an earlier task still runs; the tasks run one at a time, in order.
TEST(RealtimeFanoutThread, PostsDoNotWaitAndRunInOrder) {
    FanoutThread fanout;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::mutex mutex;
    std::vector<int> ran;
    std::latch all(4);
    for (int i = 0; i < 4; ++i) {
        fanout.post([&, i] {
            if (i == 0) released.wait();
            {
                std::lock_guard lock(mutex);
                ran.push_back(i);
            }
            all.count_down();
        });
    }
    release.set_value();  // reached while the first task still waits
    all.wait();
    std::lock_guard lock(mutex);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3}));
}

TEST(RealtimeFanoutThread, StopFinishesTheTaskInHandAndDropsTheRest) {
    FanoutThread fanout;
    std::vector<int> ran;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::latch started(1);
    fanout.post([&] {
        started.count_down();
        released.wait();
        fanout.stop();
        ran.push_back(0);
    });
    fanout.post([&] { ran.push_back(1); });
    started.wait();
    release.set_value();
    fanout.stop();  // waits for the task in hand
    fanout.post([&] { ran.push_back(2); });
    EXPECT_EQ(ran, std::vector<int>{0});
}

}  // namespace
}  // namespace lunavera::realtime
