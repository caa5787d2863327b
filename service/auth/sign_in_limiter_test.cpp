#include "auth/sign_in_limiter.hpp"

#include <gtest/gtest.h>

namespace lunavera::auth {
namespace {

TEST(SignInLimiter, RefusesAfterTheLimitUntilTheWindowPasses) {
    SignInLimiter limiter(3, 60);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(limiter.allowed("A@x.test", 100));
        limiter.failed("a@x.test", 100 + i);
    }
    EXPECT_FALSE(limiter.allowed("a@X.test", 120));  // the e-mail's letter case does not matter
    EXPECT_TRUE(limiter.allowed("b@x.test", 120));
    EXPECT_TRUE(limiter.allowed("a@x.test", 160));
}

TEST(SignInLimiter, SuccessClearsTheCount) {
    SignInLimiter limiter(2, 60);
    limiter.failed("a@x.test", 0);
    limiter.succeeded("a@x.test");
    limiter.failed("a@x.test", 1);
    EXPECT_TRUE(limiter.allowed("a@x.test", 2));
}

}  // namespace
}  // namespace lunavera::auth
