/*
 * Runs the service's multi-table writes, each inside store.write on a Connection whose cached
 * statements are bound, stepped and reset before reuse. send_order finds or opens the table's
 * order, adds items at the stored prices and lowers tracked stock. close_order checks the bill
 * against the stored items and the payments, then records the payments and closes the order and
 * the table. request_bill marks a table as waiting, and record_stock_movement sets a level and
 * journals it. close_business_day stores a report of the rows since the last close. Refusals and
 * non-finite figures are thrown inside the write, so the call's changes are rolled back.
 */
#include "rpc/operations.hpp"

#include <algorithm>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "rpc/arithmetic.hpp"
#include "rpc/day_figures.hpp"
#include "rpc/refusals.hpp"
#include "store/timestamp.hpp"

namespace lunavera::rpc {

namespace json = boost::json;
using namespace refusals;
using store::Connection;
using store::Value;

namespace {

// Rows written by one call share its time; a microsecond per position keeps their list order
// when they are read back by created_at.
class Clock {
  public:
    // Three lines sent together get start, start + 1 and start + 2 microseconds, so each later
    // line sorts after the earlier ones.
    std::string at(std::size_t position) const {
        return store::format_timestamp(start_ + std::chrono::microseconds(position));
    }

  private:
    // Captured once at construction. Each Clock here is made just before its loop, so every row of
    // a call shares the same base time.
    std::chrono::system_clock::time_point start_ = std::chrono::system_clock::now();
};

// Maps an absent text to SQL NULL rather than to an empty string.
Value nullable(const std::optional<std::string>& text) {
    if (!text) return nullptr;
    return *text;
}

std::optional<std::string> text_or_null(const store::Statement& s, int column) {
    if (s.is_null(column)) return std::nullopt;
    return s.column_text(column);
}

struct Product {
    std::string department;
    bool track_stock = false;
    double price = 0;
};

// Nothing that is not finite is stored: an overflowing figure refuses the whole call.
double finite(double value) {
    if (!std::isfinite(value)) throw http::ApiError::value_out_of_range();
    return value;
}

// Whether the query finds a row for the one value bound (if any); the statement is left reset.
bool finds_row(Connection& c, const std::string& sql, const std::optional<Value>& param = {}) {
    // Resetting after the single step frees the cached statement for the next use of the same SQL.
    auto& s = c.cached(sql);
    if (param) s.bind(1, *param);
    const bool found = s.step();
    s.reset();
    return found;
}

// Runs an UPDATE ... RETURNING of one number and checks what it stored (the throw rolls
// the whole call back).
void run_finite(store::Statement& s) {
    // A missing row or a NULL result counts as fine; only a returned non-finite number refuses.
    // The reset comes before the throw so the cached statement is not left mid-step.
    const bool overflowed = s.step() && !s.is_null(0) && !std::isfinite(s.column_double(0));
    s.reset();
    if (overflowed) throw http::ApiError::value_out_of_range();
}

}  // namespace

std::string send_order(store::Store& store, const auth::AuthContext& who,
                       const SendOrderRequest& r) {
    return store.write(who, [&](Connection& c) {
        std::optional<std::string> table_status;
        {
            // A deleted (inactive) table or product takes no sale: to the screens it is gone.
            auto& s = c.cached("SELECT status FROM tables WHERE id = ? AND is_active IS NOT 0");
            s.bind(1, r.table_id);
            if (!s.step()) throw refused(kTableNotFound);
            table_status = text_or_null(s, 0);
            s.reset();
        }
        // Filled in the order of r.lines, so products[i] below belongs to r.lines[i]; an unknown
        // or inactive product refuses before anything is written.
        std::vector<Product> products;
        {
            auto& s = c.cached(
                "SELECT department, track_stock, price FROM products WHERE id = ? AND is_active "
                "IS NOT 0");
            for (const auto& line : r.lines) {
                // Reset comes first in each pass because the previous line's step left the
                // statement holding a row.
                s.reset();
                s.bind(1, line.product_id);
                if (!s.step()) throw refused(kProductNotFound);
                // A NULL department becomes empty text, and track_stock is true only for a
                // non-NULL, non-zero value.
                products.push_back({s.is_null(0) ? std::string() : s.column_text(0),
                                    !s.is_null(1) && s.column_int(1) != 0, s.column_double(2)});
            }
            s.reset();
        }
        if (r.customer_id &&
            !finds_row(c, "SELECT 1 FROM customers WHERE id = ?", *r.customer_id)) {
            throw refused(kCustomerNotFound);
        }

        std::optional<std::string> order_id;
        std::optional<std::string> order_customer;
        {
            auto& s = c.cached(
                "SELECT id, customer_id FROM orders WHERE table_id = ? AND "
                "status = 'Open'");
            s.bind(1, r.table_id);
            if (s.step()) {
                order_id = s.column_text(0);
                order_customer = text_or_null(s, 1);
            }
            s.reset();
        }
        // When the table already has an open order, its id is reused and no new order is created.
        if (order_id) {
            // The mobile screen leaves an existing order and its table as they are.
            if (r.desktop && r.customer_id && r.customer_id != order_customer) {
                auto& s = c.cached("UPDATE orders SET customer_id = ? WHERE id = ?");
                s.bind(1, *r.customer_id).bind(2, *order_id).run();
            }
            // table_status was read before any write, so a NULL status or any status other than
            // Empty leaves the table as it is.
            if (r.desktop && table_status == "Empty") {
                auto& s = c.cached("UPDATE tables SET status = 'Occupied' WHERE id = ?");
                s.bind(1, r.table_id).run();
            }
        } else {
            // Only the desktop insert stores a customer; the mobile insert sets total_amount to 0
            // explicitly and leaves customer_id out of the row.
            auto& s = r.desktop
                          ? c.cached(
                                "INSERT INTO orders (table_id, waiter_id, customer_id, status) "
                                "VALUES (?, ?, ?, 'Open') RETURNING id")
                          : c.cached(
                                "INSERT INTO orders (table_id, waiter_id, status, total_amount) "
                                "VALUES (?, ?, 'Open', 0) RETURNING id");
            s.bind(1, r.table_id).bind(2, who.user_id);
            if (r.desktop) s.bind(3, nullable(r.customer_id));
            // RETURNING id gives one row, and its id is read before the reset clears it.
            s.step();
            order_id = s.column_text(0);
            s.reset();
            // A newly opened order always marks its table Occupied, on both screens.
            auto& occupy = c.cached("UPDATE tables SET status = 'Occupied' WHERE id = ?");
            occupy.bind(1, r.table_id).run();
        }

        const Clock clock;
        // Built once, so every stock row of this call carries the same note and order id.
        const std::string sale_note = "Satış (Adisyon: " + *order_id + ")";
        for (std::size_t i = 0; i < r.lines.size(); ++i) {
            const auto& line = r.lines[i];
            const auto& product = products[i];
            // The price is the product's own: a cart's price is only what the screen showed.
            const double total = finite(product.price * static_cast<double>(line.quantity));
            // total is price times quantity: 12.5 * 3 stores 37.5. A product whose total is not
            // finite refuses the whole call.
            auto& item = c.cached(
                "INSERT INTO order_items (order_id, product_id, quantity, unit_price, "
                "total_price, notes, status, department, created_by, created_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            // Items of the Direct department are Delivered at once and the rest are Pending.
            // created_by is set only on desktop, and the item and its journal row share
            // clock.at(i).
            item.bind(1, *order_id)
                .bind(2, line.product_id)
                .bind(3, line.quantity)
                .bind(4, product.price)
                .bind(5, total)
                .bind(6, line.notes)
                .bind(7, std::string(product.department == "Direct" ? "Delivered" : "Pending"))
                .bind(8, product.department.empty() ? Value(nullptr) : Value(product.department))
                .bind(9, r.desktop ? Value(who.user_id) : Value(nullptr))
                .bind(10, clock.at(i))
                .run();
            // A sale lowers a tracked stock once, here, with its journal row.
            if (!product.track_stock) continue;
            // coalesce counts a NULL stock as 0, so selling 2 of such a product leaves -2; nothing
            // here stops the level going negative.
            auto& lower = c.cached(
                "UPDATE products SET current_stock = coalesce(current_stock, 0) - ? WHERE id = ? "
                "RETURNING current_stock");
            lower.bind(1, static_cast<double>(line.quantity)).bind(2, line.product_id);
            run_finite(lower);
            auto& journal = c.cached(
                "INSERT INTO stock_movements (product_id, quantity, type, notes, order_id, "
                "created_at) VALUES (?, ?, 'Out', ?, ?, ?)");
            journal.bind(1, line.product_id)
                .bind(2, static_cast<double>(line.quantity))
                .bind(3, sale_note)
                .bind(4, *order_id)
                .bind(5, clock.at(i))
                .run();
        }
        return *order_id;
    });
}

std::string close_order(store::Store& store, const auth::AuthContext& who,
                        const CloseOrderRequest& r) {
    return store.write(who, [&](Connection& c) {
        std::optional<std::string> customer_id;
        std::optional<std::string> table_id;
        {
            // The order's own customer and table are read here, and the later spend and table
            // updates use these stored links rather than the request.
            auto& s = c.cached("SELECT status, customer_id, table_id FROM orders WHERE id = ?");
            s.bind(1, r.order_id);
            if (!s.step()) throw refused(kOrderNotFound);
            bool open = !s.is_null(0) && s.column_view(0) == "Open";
            customer_id = text_or_null(s, 1);
            table_id = text_or_null(s, 2);
            s.reset();
            if (!open) throw refused(kOrderNotOpen);
        }
        // The bill must be exactly the items stored, or the screen reads them again.
        std::map<std::string, double> stored;
        {
            // stored maps each item id of the order to its total_price.
            auto& s = c.cached("SELECT id, total_price FROM order_items WHERE order_id = ?");
            s.bind(1, r.order_id);
            while (s.step()) stored.emplace(s.column_text(0), s.column_double(1));
            s.reset();
        }
        // Matches only when the ids have no duplicates, equal the stored count and all exist. With
        // a and b stored, the lists [a, a], [a] and [a, c] are all refused as changed.
        std::set<std::string> billed(r.item_ids.begin(), r.item_ids.end());
        bool same = billed.size() == r.item_ids.size() && billed.size() == stored.size() &&
                    std::all_of(billed.begin(), billed.end(),
                                [&](const std::string& id) { return stored.contains(id); });
        if (!same) throw refused(kItemsChanged);

        std::vector<double> item_totals;
        // Totals follow r.item_ids rather than the map's sorted order, since close_totals adds
        // them in the order given and double sums depend on order.
        for (const auto& id : r.item_ids) item_totals.push_back(stored.at(id));
        std::vector<double> amounts;
        for (const auto& p : r.payments) amounts.push_back(p.amount);
        const auto t = close_totals(item_totals, r.discount_percent, r.service_percent, amounts);
        // Finiteness is checked first, so an overflow is reported as out of range rather than as
        // unpaid or overpaid.
        if (!t.finite()) throw http::ApiError::value_out_of_range();
        if (!t.settled()) throw refused(kNotPaid);
        if (t.overpaid()) throw refused(kOverpaid);

        const Clock clock;
        json::array listed;
        // Payments get increasing times in list order, and each method and amount is also kept for
        // the audit row.
        for (std::size_t i = 0; i < r.payments.size(); ++i) {
            const auto& p = r.payments[i];
            auto& s = c.cached(
                "INSERT INTO payments (order_id, amount, method, created_at) VALUES (?, ?, ?, ?)");
            s.bind(1, r.order_id).bind(2, p.amount).bind(3, p.method).bind(4, clock.at(i)).run();
            listed.push_back(json::object{{"method", p.method}, {"amount", p.amount}});
        }
        // Every item of the order becomes Delivered, whatever its previous status.
        c.cached("UPDATE order_items SET status = 'Delivered' WHERE order_id = ?")
            .bind(1, r.order_id)
            .run();
        // The stored figures are the unrounded values on which settlement was judged.
        c.cached(
             "UPDATE orders SET status = 'Closed', total_amount = ?, discount_amount = ?, "
             "service_charge = ? WHERE id = ?")
            .bind(1, t.total)
            .bind(2, t.discount)
            .bind(3, t.service_charge)
            .bind(4, r.order_id)
            .run();
        // run_finite refuses when the customer's running total_spent overflows.
        if (customer_id) {
            auto& spend = c.cached(
                "UPDATE customers SET total_spent = coalesce(total_spent, 0) + ? WHERE id = ? "
                "RETURNING total_spent");
            spend.bind(1, t.total).bind(2, *customer_id);
            run_finite(spend);
        }
        // An order with a NULL table_id leaves all tables untouched.
        if (table_id) {
            c.cached("UPDATE tables SET status = 'Empty' WHERE id = ?").bind(1, *table_id).run();
        }
        json::object changes{{"total", t.total}, {"payments", std::move(listed)}};
        // The user is recorded only when who.is_user(); otherwise user_id is NULL.
        c.cached(
             "INSERT INTO audit_logs (user_id, action, table_name, record_id, changes) "
             "VALUES (?, 'Order Closed & Payment Received', 'orders', ?, ?)")
            .bind(1, who.is_user() ? Value(who.user_id) : Value(nullptr))
            .bind(2, r.order_id)
            .bind(3, json::serialize(changes))
            .run();
        return r.order_id;
    });
}

std::string request_bill(store::Store& store, const auth::AuthContext& who,
                         const RequestBillRequest& r) {
    return store.write(who, [&](Connection& c) {
        if (!finds_row(c, "SELECT 1 FROM tables WHERE id = ?", r.table_id)) {
            throw refused(kTableNotFound);
        }
        // A table without a bill must never wait for one: the day close would refuse for it.
        if (!finds_row(c, "SELECT 1 FROM orders WHERE table_id = ? AND status = 'Open'",
                       r.table_id)) {
            throw refused(kNoOpenOrder);
        }
        c.cached("UPDATE tables SET status = 'WaitingForBill' WHERE id = ?")
            .bind(1, r.table_id)
            .run();
        return r.table_id;
    });
}

double record_stock_movement(store::Store& store, const auth::AuthContext& who,
                             const StockMovementRequest& r) {
    return store.write(who, [&](Connection& c) {
        double old_level = 0;
        {
            // A product with a NULL current_stock starts from 0.
            auto& s = c.cached("SELECT current_stock FROM products WHERE id = ?");
            s.bind(1, r.product_id);
            if (!s.step()) throw refused(kProductNotFound);
            if (!s.is_null(0)) old_level = s.column_double(0);
            s.reset();
        }
        const auto step = stock_step(r.type, old_level, r.quantity);
        // Both results are checked before either write. For example, In 1.7e308 on a level of
        // 1.7e308 overflows the level and refuses.
        finite(step.level);
        finite(step.recorded);
        // The computed level replaces the stored one outright; it was read within this same write.
        c.cached("UPDATE products SET current_stock = ? WHERE id = ?")
            .bind(1, step.level)
            .bind(2, r.product_id)
            .run();
        c.cached(
             "INSERT INTO stock_movements (product_id, quantity, type, notes) "
             "VALUES (?, ?, ?, ?)")
            .bind(1, r.product_id)
            .bind(2, step.recorded)
            .bind(3, r.type)
            .bind(4, r.notes)
            .run();
        return step.level;
    });
}

std::string close_business_day(store::Store& store, const auth::AuthContext& who,
                               const CloseBusinessDayRequest& r) {
    // Before any report exists the business day runs from the first use of the system.
    static const std::string kFirstStart = *store::normalize_timestamp("1970-01-01T00:00:00Z");
    return store.write(who, [&](Connection& c) {
        // Checked before any row is read for the report.
        if (finds_row(c, "SELECT 1 FROM tables WHERE status = 'WaitingForBill' LIMIT 1")) {
            throw refused(kTablesWaitingForBill);
        }
        // The day starts at the latest stored business_day_end, or at the normalised epoch when no
        // report has one.
        std::string start = kFirstStart;
        {
            auto& s = c.cached(
                "SELECT business_day_end FROM end_of_day_reports WHERE business_day_end IS NOT "
                "NULL ORDER BY business_day_end DESC LIMIT 1");
            if (s.step()) start = s.column_text(0);
            s.reset();
        }
        // The start the page showed must equal this one, so a second close from the same page sees
        // the first close's end and is refused.
        if (start != r.business_day_start) throw refused(kDayAlreadyClosed);
        const std::string end = store::format_timestamp(std::chrono::system_clock::now());
        // An end equal to the start is refused as well, since it would leave the half-open window
        // empty.
        if (end <= start) throw refused(kDayEndBeforeStart);

        // The report and the write-offs both go by the day's rows as they are before them.
        const DayFigures day = read_day_figures(c, start, end);
        // The write-offs match every Open order and every waiting item in the store, not only
        // those in the window; they run only when the day's figures found some.
        if (day.open_order_count > 0) {
            c.cached("UPDATE orders SET status = 'Closed' WHERE status = 'Open'").run();
        }
        if (day.pending_item_count > 0) {
            c.cached(
                 "UPDATE order_items SET status = 'Delivered' "
                 "WHERE status IN ('Pending', 'Preparing')")
                .run();
        }
        // The report stores the figures read before the write-offs, so open_order_count still
        // counts the orders just closed.
        auto& insert = c.cached(
            "INSERT INTO end_of_day_reports (business_day_start, business_day_end, "
            "total_revenue, cash_total, card_total, transfer_total, order_count, "
            "closed_order_count, open_order_count, top_products, staff_performance, "
            "payment_breakdown, closed_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
            "RETURNING id");
        insert.bind(1, start)
            .bind(2, end)
            .bind(3, day.total_revenue)
            .bind(4, day.cash_total)
            .bind(5, day.card_total)
            .bind(6, day.transfer_total)
            .bind(7, day.order_count)
            .bind(8, day.closed_order_count)
            .bind(9, day.open_order_count)
            .bind(10, day.top_products)
            .bind(11, day.staff_performance)
            .bind(12, day.payment_breakdown)
            .bind(13, who.user_id);
        // The id that RETURNING gives for the new report is the call's result.
        insert.step();
        std::string id = insert.column_text(0);
        insert.reset();
        return id;
    });
}

}  // namespace lunavera::rpc
