#pragma once
// The money and stock arithmetic of the operations: double precision, unrounded, in the
// order the screens compute it, so that stored figures equal what the cashier saw.

#include <span>
#include <string_view>

namespace lunavera::rpc {

// An amount in whole hundredths, halves away from zero. Money is compared in hundredths:
// in binary 1.00 - 0.99 is a hair above 0.01, yet it is one hundredth short.
double hundredths(double amount);

struct CloseTotals {
    double subtotal = 0;
    double discount = 0;
    double service_charge = 0;
    double total = 0;
    double paid = 0;
    double remaining = 0;

    // Payment may fall short of the total by at most a hundredth,
    bool settled() const { return !(hundredths(remaining) > 1); }
    // and exceed it by at most a hundredth.
    bool overpaid() const { return hundredths(remaining) < -1; }
    // False when a sum overflowed (or a stored figure was not finite).
    bool finite() const;
};

// `item_totals` in the order the screen read the items, `payments` in list order.
CloseTotals close_totals(std::span<const double> item_totals, double discount_percent,
                         double service_percent, std::span<const double> payments);

struct StockStep {
    double level = 0;     // the product's new current_stock
    double recorded = 0;  // the journal row's quantity
};

// `type` is In, Out, Waste or Adjustment (the caller has checked it); `old_level` is the
// stored level, null counting as 0; `quantity` is the amount, or the new level to adjust to.
StockStep stock_step(std::string_view type, double old_level, double quantity);

}  // namespace lunavera::rpc
