// Fills a demo data folder with a busy day (2,000 orders, 10,000 items, 40 of the orders still
// open with their items in the kitchen and bar) through the service's own store, then writes
// the rows the three reads touch as CSV files, so PostgreSQL can be loaded with the same data.
//
// Usage: lunavera_bench_generate_day DATA_DIR CSV_DIR

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "app.hpp"
#include "store/store.hpp"
#include "store/timestamp.hpp"

namespace {

using lunavera::store::Connection;
using lunavera::store::Value;

// Orders written in one run; with kItemsPerOrder this gives the 10,000 items the program reports
// at the end.
constexpr int kOrders = 2000;
constexpr int kItemsPerOrder = 5;
// This is both the number of tables the store is topped up to and the number of newest orders left
// open. The open orders are 40 consecutive indices taken modulo a table count of at least 40, so
// each one sits on a different table.
constexpr int kTables = 40;

struct Product {
    std::string id;
    std::string department;
    double price;
};

// Runs sql and returns the first column of every row as text, in the order the query yields them;
// a query with no rows gives an empty vector.
std::vector<std::string> ids(Connection& c, const std::string& sql) {
    std::vector<std::string> out;
    auto s = c.prepare(sql);
    while (s.step()) out.push_back(s.column_text(0));
    return out;
}

// Quotes the whole field and doubles each quote inside it, so commas and line breaks stay within
// one field: a"b becomes "a""b".
std::string csv_field(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        if (ch == '"') out.push_back('"');
        out.push_back(ch);
    }
    return out + "\"";
}

// Every column of `sql`'s rows as CSV (NULL as an empty unquoted field).
void export_csv(Connection& c, const std::string& sql, const std::filesystem::path& file) {
    std::ofstream out(file);
    auto s = c.prepare(sql);
    while (s.step()) {
        // A NULL column writes nothing between its commas, while an empty string still writes a
        // pair of quotes, so PostgreSQL's CSV import can tell them apart.
        for (int i = 0; i < s.column_count(); ++i) {
            if (i) out << ',';
            if (!s.is_null(i)) out << csv_field(s.column_view(i));
        }
        out << '\n';
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: lunavera_bench_generate_day DATA_DIR CSV_DIR\n";
        return 2;
    }
    const std::filesystem::path data_dir = argv[1];
    const std::filesystem::path csv_dir = argv[2];
    std::filesystem::create_directories(csv_dir);
    lunavera::store::Store store(lunavera::database_file(data_dir));
    // With a fixed seed and the same product list in the same order, every run draws the same
    // products, quantities and item statuses.
    std::mt19937 random(20261214);

    store.write(lunavera::auth::AuthContext::anonymous(), [&](Connection& c) {
        auto areas = ids(c, "SELECT id FROM areas ORDER BY sort_order");
        // Only the shortfall up to kTables is created, spread over the areas round-robin. For
        // example, 12 existing tables give new tables named Ek Masa 13 to Ek Masa 40.
        int existing = static_cast<int>(ids(c, "SELECT id FROM tables").size());
        for (int i = existing; i < kTables; ++i) {
            auto s = c.prepare(
                "INSERT INTO tables(area_id, name, capacity, type, status) "
                "VALUES (?, ?, 4, 'Table', 'Occupied')");
            s.bind(1, areas[static_cast<std::size_t>(i) % areas.size()])
                .bind(2, "Ek Masa " + std::to_string(i + 1));
            s.run();
        }
        // Read again after the inserts so that old and new tables are both used, ordered by name.
        auto tables = ids(c, "SELECT id FROM tables ORDER BY name");
        auto waiters = ids(c, "SELECT id FROM profiles ORDER BY id");
        std::vector<Product> products;
        {
            // Ordering by name fixes which product each random index stands for, which the fixed
            // seed relies on.
            auto s = c.prepare("SELECT id, department, price FROM products ORDER BY name");
            while (s.step()) {
                products.push_back({s.column_text(0), s.column_text(1), s.column_double(2)});
            }
        }
        const auto now = std::chrono::system_clock::now();
        // Both inserts are prepared once and reused for every row; RETURNING hands back the new
        // order id as a result row.
        auto order = c.prepare(
            "INSERT INTO orders(table_id, waiter_id, status, total_amount, created_at) "
            "VALUES (?, ?, ?, ?, ?) RETURNING id");
        auto item = c.prepare(
            "INSERT INTO order_items(order_id, product_id, quantity, unit_price, total_price, "
            "notes, status, department, created_by, created_at) "
            "VALUES (?, ?, ?, ?, ?, '', ?, ?, ?, ?)");
        const char* waiting[] = {"Pending", "Preparing", "Ready"};
        for (int n = 0; n < kOrders; ++n) {
            // Spread over the last twelve hours, oldest first; the last 40 are still open.
            const auto opened = now - std::chrono::seconds((kOrders - n) * 21);
            const bool open = n >= kOrders - kTables;
            const std::string& table = tables[static_cast<std::size_t>(n) % tables.size()];
            const std::string& waiter = waiters[static_cast<std::size_t>(n) % waiters.size()];
            double total = 0;
            std::vector<std::pair<const Product*, int>> lines;
            // Items are drawn before the order row is written because a closed order stores their
            // sum; for example, a product at 12.5 taken 3 times adds 37.5.
            for (int k = 0; k < kItemsPerOrder; ++k) {
                const Product& p = products[random() % products.size()];
                int quantity = 1 + static_cast<int>(random() % 3);
                lines.emplace_back(&p, quantity);
                total += p.price * quantity;
            }
            order.reset();
            order.bind(1, table).bind(2, waiter).bind(3, std::string(open ? "Open" : "Closed"));
            order.bind(4, open ? Value{nullptr} : Value{total});
            order.bind(5, lunavera::store::format_timestamp(opened));
            // Stepping runs the insert and stops on the returned row, whose first column is the
            // new id.
            order.step();
            std::string order_id = order.column_text(0);
            order.reset();
            for (int k = 0; k < kItemsPerOrder; ++k) {
                const auto& [p, quantity] = lines[static_cast<std::size_t>(k)];
                std::string status = "Delivered";
                // Items of closed orders, and Direct items of open ones, count as delivered. The
                // rest wait in a status drawn only here, so the random sequence depends on how
                // many such items come up.
                if (open && p->department != "Direct") status = waiting[random() % 3];
                item.reset();
                item.bind(1, order_id).bind(2, p->id).bind(3, std::int64_t{quantity});
                item.bind(4, p->price).bind(5, p->price * quantity).bind(6, status);
                item.bind(7, p->department).bind(8, waiter);
                // Items get consecutive seconds after their order's opening time, which keeps them
                // in insertion order.
                item.bind(9, lunavera::store::format_timestamp(opened + std::chrono::seconds(k)));
                item.run();
            }
        }
        // The day's writes are not news for anyone: keep the change feed short.
        c.exec("DELETE FROM _change_log");
    });

    // Each file gets every row of its table in the listed column order, replacing an earlier file
    // of the same name.
    store.read([&](Connection& c) {
        export_csv(c, "SELECT id, name, type, sort_order, is_active FROM areas",
                   csv_dir / "areas.csv");
        export_csv(c, "SELECT id, area_id, name, capacity, type, status, is_active FROM tables",
                   csv_dir / "tables.csv");
        export_csv(c, "SELECT id, full_name, role FROM profiles", csv_dir / "profiles.csv");
        export_csv(c,
                   "SELECT id, name, description, price, tax_rate, department, track_stock, "
                   "current_stock, min_stock, unit, is_active FROM products",
                   csv_dir / "products.csv");
        export_csv(c,
                   "SELECT id, table_id, waiter_id, customer_id, status, total_amount, "
                   "discount_amount, service_charge, created_at FROM orders",
                   csv_dir / "orders.csv");
        export_csv(c,
                   "SELECT id, order_id, product_id, quantity, unit_price, total_price, notes, "
                   "status, department, created_by, created_at FROM order_items",
                   csv_dir / "order_items.csv");
    });
    std::cout << "generated " << kOrders << " orders and " << kOrders * kItemsPerOrder
              << " items\n";
    return 0;
}
