/*
 * Builds one business day's report from three passes over orders, payments and order items created
 * in [start, end), each read by created_at and then id. Order rows feed the counts, the closed
 * revenue and a per-waiter Tally; payment rows feed the per-method sums; item rows count waiting
 * items and add delivered quantities per product name. The tallies are then cut to their best five
 * and written out as JSON text by hand. Overflowing sums are refused before any of them goes into
 * the text.
 */
#include "rpc/day_figures.hpp"

#include <algorithm>
#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

#include "http/api_error.hpp"
#include "store/json_number.hpp"

namespace lunavera::rpc {

namespace {

constexpr std::size_t kListLength = 5;

// Entries keyed by name, in the order their names first occurred.
template <typename Entry>
class Tally {
  public:
    // Appends a new entry on the first sight of a name. This keeps entries_ in first-occurrence
    // order, with index_ mapping each name to its position.
    Entry& operator[](const std::string& name) {
        auto [it, added] = index_.try_emplace(name, entries_.size());
        if (added) entries_.push_back(Entry{name});
        return entries_[it->second];
    }

    // The first five by `key`, descending; a stable sort keeps the earlier name ahead.
    template <typename Key>
    std::vector<Entry> best(Key key) const {
        std::vector<Entry> sorted = entries_;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](const Entry& a, const Entry& b) { return key(a) > key(b); });
        if (sorted.size() > kListLength) sorted.resize(kListLength);
        return sorted;
    }

  private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

struct ProductEntry {
    std::string name;
    double qty = 0;
};

struct StaffEntry {
    std::string name;
    double count = 0;
    double total = 0;
};

// Serialising a boost::json::string yields a quoted, escaped JSON literal, so names containing
// quotes or control characters stay valid JSON.
std::string quoted(const std::string& text) {
    return boost::json::serialize(boost::json::string(text));
}

std::string number(double value) { return store::json_number(value); }

// NULL and empty names both return the fallback, so they merge into a single tally entry.
std::string name_or(const store::Statement& s, int column, const char* fallback) {
    if (s.is_null(column) || s.column_view(column).empty()) return fallback;
    return s.column_text(column);
}

double amount_or_zero(const store::Statement& s, int column) {
    return s.is_null(column) ? 0 : s.column_double(column);
}

// Returns the connection's cached statement with both bounds bound; the caller steps it and must
// reset it before the SQL is used again.
store::Statement& rows_of_day(store::Connection& c, const char* sql, const std::string& start,
                              const std::string& end) {
    auto& s = c.cached(sql);
    s.bind(1, start).bind(2, end);
    return s;
}

}  // namespace

DayFigures read_day_figures(store::Connection& c, const std::string& start,
                            const std::string& end) {
    DayFigures day;
    Tally<StaffEntry> staff;
    {
        auto& s = rows_of_day(c,
                              "SELECT o.status, o.total_amount, p.full_name FROM orders o "
                              "LEFT JOIN profiles p ON p.id = o.waiter_id "
                              "WHERE o.created_at >= ?1 AND o.created_at < ?2 "
                              "ORDER BY o.created_at, o.id",
                              start, end);
        while (s.step()) {
            const std::string_view status = s.is_null(0) ? "" : s.column_view(0);
            // Only closed orders add to the revenue and to the waiter's total. Every order,
            // whatever its status, adds to order_count and to the waiter's count.
            const double closed_total = status == "Closed" ? amount_or_zero(s, 1) : 0;
            ++day.order_count;
            if (status == "Open") ++day.open_order_count;
            if (status == "Closed") {
                ++day.closed_order_count;
                day.total_revenue += closed_total;
            }
            // A missing waiter, where the LEFT JOIN gives NULL, or one with no name is tallied
            // under the fallback name.
            StaffEntry& entry = staff[name_or(s, 2, "Bilinmiyor")];
            entry.count += 1;
            entry.total += closed_total;
        }
        s.reset();
    }
    {
        auto& s = rows_of_day(c,
                              "SELECT method, amount FROM payments "
                              "WHERE created_at >= ?1 AND created_at < ?2 ORDER BY created_at, id",
                              start, end);
        while (s.step()) {
            const std::string_view method = s.is_null(0) ? "" : s.column_view(0);
            // A method other than these three is read but added to no sum.
            if (method == "Cash") day.cash_total += amount_or_zero(s, 1);
            if (method == "CreditCard") day.card_total += amount_or_zero(s, 1);
            if (method == "Transfer") day.transfer_total += amount_or_zero(s, 1);
        }
        s.reset();
    }
    Tally<ProductEntry> products;
    {
        auto& s = rows_of_day(c,
                              "SELECT i.status, i.quantity, p.name FROM order_items i "
                              "LEFT JOIN products p ON p.id = i.product_id "
                              "WHERE i.created_at >= ?1 AND i.created_at < ?2 "
                              "ORDER BY i.created_at, i.id",
                              start, end);
        while (s.step()) {
            const std::string_view status = s.is_null(0) ? "" : s.column_view(0);
            if (status == "Pending" || status == "Preparing") ++day.pending_item_count;
            // Pending and Preparing items are counted above; only Delivered items add to the
            // product quantities.
            if (status != "Delivered") continue;
            products[name_or(s, 2, "Bilinmeyen Ürün")].qty += s.column_double(1);
        }
        s.reset();
    }

    std::string list;
    // If A has 3, B has 5 and C has 5, in that order of first sight, the list reads B, C, A.
    for (const auto& p : products.best([](const ProductEntry& e) { return e.qty; })) {
        list += (list.empty() ? "" : ",") + std::string("{\"name\":") + quoted(p.name) +
                ",\"qty\":" + number(p.qty) + "}";
    }
    day.top_products = "[" + list + "]";
    list.clear();
    for (const auto& e : staff.best([](const StaffEntry& e) { return e.count; })) {
        // Only the totals of the listed staff are checked, before they are written as numbers.
        if (!std::isfinite(e.total)) throw http::ApiError::value_out_of_range();
        list += (list.empty() ? "" : ",") + std::string("{\"name\":") + quoted(e.name) +
                ",\"count\":" + number(e.count) + ",\"total\":" + number(e.total) + "}";
    }
    day.staff_performance = "[" + list + "]";
    // The four sums are checked before the breakdown text is built; a throw discards the whole
    // result.
    for (double sum : {day.total_revenue, day.cash_total, day.card_total, day.transfer_total}) {
        if (!std::isfinite(sum)) throw http::ApiError::value_out_of_range();
    }
    day.payment_breakdown = "{\"cash\":" + number(day.cash_total) +
                            ",\"card\":" + number(day.card_total) +
                            ",\"transfer\":" + number(day.transfer_total) + "}";
    return day;
}

}  // namespace lunavera::rpc
