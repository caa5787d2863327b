/*
 * Checks the checkout and stock arithmetic against exact doubles. Each table case runs through
 * close_totals or stock_step and is compared with EXPECT_EQ, so expected figures are written as
 * the same double expressions the code evaluates rather than as rounded decimals.
 */
#include "rpc/arithmetic.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace lunavera::rpc {
namespace {

TEST(OperationArithmetic, CloseTotalsFollowTheCheckoutOrder) {
    struct Case {
        std::vector<double> items;
        double d, s;
        std::vector<double> paid;
        double discount, service, total, remaining;
        bool settled;
    } cases[] = {
        {{}, 0, 0, {}, 0, 0, 0, 0, true},
        {{100}, 10, 10, {60, 39}, 10, 9, 99, 0, true},
        // unrounded: 33.33 at 15 % is 28.3305, and 28.33 paid leaves about 0.0005
        {{33.33}, 15, 0, {28.33}, 33.33 * (15.0 / 100), 0, 28.3305, 28.3305 - 28.33, true},
        {{10}, 0, 0, {9.99}, 0, 0, 10, 10 - 9.99, true},
        {{10}, 0, 0, {9.98}, 0, 0, 10, 10 - 9.98, false},
        {{0.1, 0.2}, 0, 0, {0.3}, 0, 0, 0.1 + 0.2, (0.1 + 0.2) - 0.3, true},
        {{50}, 20, 0, {50}, 10, 0, 40, -10, true},
    };
    // Exact equality holds only because each expected value repeats the code's own operations,
    // such as 33.33 * (15.0 / 100) for the discount.
    for (const auto& c : cases) {
        auto t = close_totals(c.items, c.d, c.s, c.paid);
        EXPECT_EQ(t.discount, c.discount);
        EXPECT_EQ(t.service_charge, c.service);
        EXPECT_EQ(t.total, c.total);
        EXPECT_EQ(t.remaining, c.remaining);
        EXPECT_EQ(t.settled(), c.settled) << t.remaining;
    }
}

// With 450 due, 400 + 50.01 leaves -1 hundredth, which is allowed, and 50.02 leaves -2, which
// counts as overpaid. 10 paid on 10.02 leaves 2 hundredths, so it is not settled.
TEST(OperationArithmetic, PaymentsAreComparedInHundredths) {
    struct Case {
        std::vector<double> items, paid;
        bool settled, overpaid;
    } cases[] = {
        {{1.00}, {0.99}, true, false},  // 1.00 - 0.99 is 0.010000000000000009
        {{10.02}, {10}, false, false},      {{0.1, 0.2}, {0.29}, true, false},
        {{450}, {400, 50.01}, true, false}, {{450}, {400, 50.02}, true, true},
        {{450}, {1e300}, true, true},       {{}, {}, true, false},
    };
    for (const auto& c : cases) {
        auto t = close_totals(c.items, 0, 0, c.paid);
        EXPECT_TRUE(t.finite());
        EXPECT_EQ(t.settled(), c.settled) << t.remaining;
        EXPECT_EQ(t.overpaid(), c.overpaid) << t.remaining;
    }
    EXPECT_EQ(hundredths(0.005), 1);  // halves away from zero
    EXPECT_EQ(hundredths(-0.005), -1);
}

// Each case overflows in a different place: the subtotal sum, the paid sum, and the total when the
// service charge at 100 % doubles 1.7e308. The last overflows only once the remaining is scaled to
// hundredths.
TEST(OperationArithmetic, OverflowingTotalsAreNotFinite) {
    const std::vector<double> none;
    const std::vector<double> huge{1.7e308, 1.7e308};
    const std::vector<double> one{1};
    EXPECT_FALSE(close_totals(huge, 0, 0, none).finite());
    EXPECT_FALSE(close_totals(one, 0, 0, huge).finite());
    EXPECT_FALSE(close_totals(std::vector<double>{1.7e308}, 0, 100, none).finite());
    // the remaining in hundredths must fit as well
    EXPECT_FALSE(close_totals(std::vector<double>{1e307}, 0, 0, none).finite());
}

// Adjustment records new minus old, so going from 10 to 4 records -6 and an unchanged level
// records 0. Waste may take the level below zero: 1 - 2 gives -1.
TEST(OperationArithmetic, StockStepsComputeFromTheStoredLevel) {
    struct Case {
        const char* type;
        double old_level, q, level, recorded;
    } cases[] = {
        {"In", 10, 2.5, 12.5, 2.5},   {"Out", 10, 3, 7, 3},          {"Waste", 1, 2, -1, 2},
        {"Adjustment", 10, 4, 4, -6}, {"Adjustment", 12, 12, 12, 0}, {"Adjustment", 0, 5, 5, 5},
    };
    for (const auto& c : cases) {
        auto s = stock_step(c.type, c.old_level, c.q);
        EXPECT_EQ(s.level, c.level) << c.type;
        EXPECT_EQ(s.recorded, c.recorded) << c.type;
    }
}

}  // namespace
}  // namespace lunavera::rpc
