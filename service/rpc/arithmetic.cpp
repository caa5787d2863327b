/*
 * Computes checkout totals and stock levels in unrounded double precision. close_totals fills a
 * CloseTotals whose settled, overpaid and finite checks then read its fields, and stock_step maps
 * a movement type to a new level and a journal quantity.
 */
#include "rpc/arithmetic.hpp"

#include <cmath>

namespace lunavera::rpc {

double hundredths(double amount) { return std::round(amount * 100); }

bool CloseTotals::finite() const {
    // remaining is tested after scaling, because a finite remaining near 1e307 overflows once
    // multiplied by 100.
    return std::isfinite(subtotal) && std::isfinite(discount) && std::isfinite(service_charge) &&
           std::isfinite(total) && std::isfinite(paid) && std::isfinite(hundredths(remaining));
}

CloseTotals close_totals(std::span<const double> item_totals, double discount_percent,
                         double service_percent, std::span<const double> payments) {
    CloseTotals t;
    for (double v : item_totals) t.subtotal += v;
    t.discount = t.subtotal * (discount_percent / 100);
    double base = t.subtotal - t.discount;
    t.service_charge = base * (service_percent / 100);
    t.total = base + t.service_charge;
    for (double v : payments) t.paid += v;
    t.remaining = t.total - t.paid;
    return t;
}

StockStep stock_step(std::string_view type, double old_level, double quantity) {
    if (type == "In") return {old_level + quantity, quantity};
    if (type == "Adjustment") return {quantity, quantity - old_level};
    return {old_level - quantity, quantity};  // Out, Waste
}

}  // namespace lunavera::rpc
