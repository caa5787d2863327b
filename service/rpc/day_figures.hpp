#pragma once
// The figures of one business day's day-end report, computed from the stored rows by the rules
// the dashboard shows them with: rows in the order they were stored, unrounded sums in that
// order, products and staff keyed by their names, best-first lists that keep the first
// occurrence ahead among equals.

#include <cstdint>
#include <string>

#include "store/sqlite.hpp"

namespace lunavera::rpc {

struct DayFigures {
    double total_revenue = 0;
    double cash_total = 0;
    double card_total = 0;
    double transfer_total = 0;
    std::int64_t order_count = 0;
    std::int64_t closed_order_count = 0;
    std::int64_t open_order_count = 0;
    std::int64_t pending_item_count = 0;  // waiting and preparing items
    // JSON text: [{"name","qty"}] and [{"name","count","total"}], at most five each, and
    // {"cash","card","transfer"}.
    std::string top_products;
    std::string staff_performance;
    std::string payment_breakdown;
};

// The rows created at or after `start` and before `end` (canonical timestamps). Throws
// ApiError out of range when a sum overflows.
DayFigures read_day_figures(store::Connection& c, const std::string& start, const std::string& end);

}  // namespace lunavera::rpc
