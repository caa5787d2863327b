#include "auth/sign_in_limiter.hpp"

#include <gtest/gtest.h>

namespace lunavera::auth {
namespace {

TEST(SignInLimiter, RefusesAfterTheLimitUntilTheWindowPasses) {
    SignInLimiter limiter(3, 60);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(limiter.allowed("10.0.0.9", "A@x.test", 100));
        limiter.failed("10.0.0.9", "a@x.test", 100 + i);
    }
    EXPECT_FALSE(
        limiter.allowed("10.0.0.9", "a@X.test", 120));  // the e-mail's case does not matter
    EXPECT_TRUE(limiter.allowed("10.0.0.9", "b@x.test", 120));
    EXPECT_TRUE(limiter.allowed("10.0.0.9", "a@x.test", 160));
}

// The failures of one address never refuse the same e-mail elsewhere: nobody can lock an
// employee out by guessing from another terminal.
TEST(SignInLimiter, CountsPerAddressAndEmail) {
    SignInLimiter limiter(2, 60);
    limiter.failed("10.0.0.9", "cashier@x.test", 0);
    limiter.failed("10.0.0.9", "cashier@x.test", 1);
    EXPECT_FALSE(limiter.allowed("10.0.0.9", "cashier@x.test", 2));
    EXPECT_TRUE(limiter.allowed("10.0.0.7", "cashier@x.test", 2));
    EXPECT_TRUE(limiter.allowed("10.0.0.9", "waiter@x.test", 2));
    limiter.succeeded("10.0.0.7", "cashier@x.test");
    EXPECT_FALSE(limiter.allowed("10.0.0.9", "cashier@x.test", 3));
}

TEST(SignInLimiter, SuccessClearsTheCount) {
    SignInLimiter limiter(2, 60);
    limiter.failed("10.0.0.9", "a@x.test", 0);
    limiter.succeeded("10.0.0.9", "a@x.test");
    limiter.failed("10.0.0.9", "a@x.test", 1);
    EXPECT_TRUE(limiter.allowed("10.0.0.9", "a@x.test", 2));
}

}  // namespace
}  // namespace lunavera::auth
