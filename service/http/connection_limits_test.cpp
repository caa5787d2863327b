#include "http/connection_limits.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace lunavera::http {
namespace {

TEST(ConnectionCaps, FromTheOpenFileLimitUnlessGiven) {
    struct Case {
        std::size_t total, per_address, open_files;
        ConnectionCaps expected;
    };
    const std::vector<Case> cases{
        {0, 0, 1024, {960, 480}},        // room kept for the service's own files
        {0, 0, 1'048'576, {4096, 512}},  // a generous limit is not taken whole
        {0, 0, 100, {50, 25}},           // a tiny limit: half of it
        {100, 0, 1024, {100, 50}},       // what is given is taken
        {100, 70, 20, {100, 70}},
    };
    for (const auto& c : cases) {
        const auto caps = connection_caps(c.total, c.per_address, c.open_files);
        EXPECT_EQ(caps.total, c.expected.total) << c.open_files;
        EXPECT_EQ(caps.per_address, c.expected.per_address) << c.open_files;
    }
}

TEST(ConnectionLimits, AdmitWithinBothCapsAndFreeASlotWhenItGoes) {
    ConnectionLimits limits({3, 2});
    std::vector<ConnectionLimits::Slot> held;
    held.push_back(*limits.admit("10.0.0.1"));
    held.push_back(*limits.admit("10.0.0.1"));
    EXPECT_FALSE(limits.admit("10.0.0.1"));  // its address is at its cap
    held.push_back(*limits.admit("10.0.0.2"));
    EXPECT_FALSE(limits.admit("10.0.0.3"));  // the total is
    EXPECT_EQ(limits.open(), 3u);
    held.erase(held.begin());  // a slot moved around is released once, by its last holder
    EXPECT_EQ(limits.open(), 2u);
    EXPECT_TRUE(limits.admit("10.0.0.1"));
    held.clear();
    EXPECT_EQ(limits.open(), 0u);
}

}  // namespace
}  // namespace lunavera::http
