/*
 * Checks both modes of CallQueue. Calls pushed before attach wait in the queue and reach the
 * receiver in arrival order, ahead of any later push. Once a receiver is attached, a push goes
 * straight to it and nothing stays pending.
 */
#include "platform/call_queue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lunavera::platform {
namespace {

TEST(CallQueue, HoldsEarlyCallsAndHandsThemOverInOrder) {
    CallQueue<std::string> queue;
    std::vector<std::string> received;
    queue.push("first");
    queue.push("second");
    EXPECT_EQ(queue.pending(), 2u);
    queue.attach([&](std::string call) { received.push_back(std::move(call)); });
    queue.push("third");
    EXPECT_EQ(received, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(queue.pending(), 0u);
}

TEST(CallQueue, PassesCallsStraightThroughOnceAttached) {
    CallQueue<int> queue;
    std::vector<int> received;
    queue.attach([&](int call) { received.push_back(call); });
    queue.push(7);
    EXPECT_EQ(received, std::vector<int>{7});
    EXPECT_EQ(queue.pending(), 0u);
}

}  // namespace
}  // namespace lunavera::platform
