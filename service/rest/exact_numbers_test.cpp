// Money amounts are stored unrounded: a double written over REST must come back as the very
// same double over REST and in the change feed, not as SQLite's 15-digit print of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <cmath>
#include <string>
#include <vector>

#include "app.hpp"
#include "auth/accounts.hpp"
#include "store/exact_json.hpp"
#include "store/json_number.hpp"
#include "store/test_folder.hpp"

namespace lunavera::rest {
namespace {

namespace json = boost::json;

// 0.30000000000000004 and 4.999499999999999 lose digits in a 15-digit print; the rest are
// small, whole, negative or beyond 2^53 and int64.
const double kAmounts[] = {0.1 + 0.2, 4.999499999999999,  1e-7, 123456789.123,     10.0, 0.0,
                           -0.5,      9007199254740992.0, 1e21, 1.3200000000000003};

json::value parse(const std::string& text) {
    boost::system::error_code ec;
    json::value v = store::parse_json_exactly(text, ec);
    EXPECT_FALSE(ec) << text;
    return v;
}

// The number a JSON value holds, or NaN when it is not a number (a string, say).
double number_of(const json::value& v) {
    if (v.is_double()) return v.as_double();
    if (v.is_int64()) return static_cast<double>(v.as_int64());
    if (v.is_uint64()) return static_cast<double>(v.as_uint64());
    return std::nan("");
}

struct Service {
    Service() {
        Settings settings;
        settings.data_dir = folder.path() / "data";
        settings.store_options.consume_changes = true;
        app.emplace(std::move(settings));
        router = build_router(*app);
        auth::create_account(app->store, {"admin@numbers.test", "admin-password-1", "admin", "A"});
        token = std::string(app->auth.password_grant("admin@numbers.test", "admin-password-1")
                                .at("access_token")
                                .as_string());
        app->store.subscribe([this](const store::Change& c) { changes.push_back(c); });
    }

    http::Response call(std::string method, std::string path, std::string query,
                        std::string body = {}) {
        http::Request request;
        request.method = std::move(method);
        request.path = std::move(path);
        request.query = std::move(query);
        request.target = request.path + (request.query.empty() ? "" : "?" + request.query);
        request.headers = {{"apikey", app->auth.anon_key()},
                           {"authorization", "Bearer " + token},
                           {"content-type", "application/json"},
                           {"prefer", "return=representation"}};
        request.body = std::move(body);
        return router.dispatch(request);
    }

    testing::TestFolder folder;
    std::optional<App> app;
    http::Router router;
    std::string token;
    std::vector<store::Change> changes;
};

TEST(ExactNumbers, AmountsRoundTripOverRestAndTheChangeFeed) {
    Service service;
    for (const double amount : kAmounts) {
        const std::string text = store::json_number(amount);
        SCOPED_TRACE(text);
        // Stock levels take any finite number; prices and rates have bounds.
        const std::string body =
            R"({"name":"P","price":0,"tax_rate":0,"current_stock":)" + text + "}";
        const auto written = service.call("POST", "/rest/v1/products", "", body);
        ASSERT_EQ(written.status, 201) << written.body;
        const json::value shown = parse(written.body);
        ASSERT_TRUE(shown.is_array() && shown.as_array().size() == 1) << written.body;
        const json::object& row = shown.as_array()[0].as_object();
        const std::string id(row.at("id").as_string());
        EXPECT_EQ(number_of(row.at("current_stock")), amount) << written.body;

        const auto read = service.call("GET", "/rest/v1/products",
                                       "select=price,tax_rate,current_stock&id=eq." + id);
        ASSERT_EQ(read.status, 200) << read.body;
        EXPECT_EQ(read.body, R"([{"price":0,"tax_rate":0,"current_stock":)" + text + "}]");

        const auto patched = service.call("PATCH", "/rest/v1/products", "id=eq." + id,
                                          R"({"min_stock":)" + text + "}");
        ASSERT_EQ(patched.status, 200) << patched.body;
        EXPECT_EQ(number_of(parse(patched.body).as_array()[0].at("min_stock")), amount);
    }

    // Each product's insert and update in the feed, with the amounts as written.
    ASSERT_EQ(service.changes.size(), 2 * std::size(kAmounts));
    for (std::size_t i = 0; i < std::size(kAmounts); ++i) {
        const double amount = kAmounts[i];
        const auto& insert = service.changes[2 * i];
        const auto& update = service.changes[2 * i + 1];
        ASSERT_EQ(insert.table, "products");
        SCOPED_TRACE(store::json_number(amount));
        EXPECT_EQ(insert.type, "INSERT");
        EXPECT_EQ(number_of(insert.record.at("current_stock")), amount);
        EXPECT_EQ(update.type, "UPDATE");
        EXPECT_EQ(number_of(update.record.at("min_stock")), amount);
        EXPECT_EQ(number_of(update.old_record.at("current_stock")), amount);
        EXPECT_TRUE(update.old_record.at("min_stock").is_null());
    }
}

// Items are not insertable over REST, so the order and its items are written into the store;
// one item per amount, priced at its product's price (written there too: REST refuses a
// negative price).
TEST(ExactNumbers, AmountsInEmbeddedRowsAreExact) {
    Service service;
    std::vector<std::string> products;
    service.app->store.write(auth::AuthContext::anonymous(), [&](store::Connection& c) {
        for (const double amount : kAmounts) {
            products.push_back(*c.query_text(
                "INSERT INTO products(name, tax_rate, price) VALUES ('P', 0, ?) RETURNING id",
                std::vector<store::Value>{amount}));
        }
        const auto order =
            c.query_text("INSERT INTO orders(status, total_amount) VALUES ('Open', ?) RETURNING id",
                         std::vector<store::Value>{kAmounts[0]});
        for (std::size_t i = 0; i < products.size(); ++i) {
            auto insert = c.prepare(
                "INSERT INTO order_items(order_id, product_id, quantity, unit_price, total_price) "
                "VALUES (?, ?, 1, ?, ?)");
            insert.bind_all(
                std::vector<store::Value>{*order, products[i], kAmounts[i], kAmounts[i]});
            insert.run();
        }
    });

    std::vector<double> expected(std::begin(kAmounts), std::end(kAmounts));
    std::sort(expected.begin(), expected.end());
    // A plain to-many embed, an ordered one (aggregated from a subquery), a many-to-one.
    for (const char* query : {"select=total_amount,order_items(total_price,products(price))",
                              "select=total_amount,order_items(total_price,products(price))"
                              "&order_items.order=total_price.desc"}) {
        SCOPED_TRACE(query);
        const auto read = service.call("GET", "/rest/v1/orders", query);
        ASSERT_EQ(read.status, 200) << read.body;
        const json::value rows = parse(read.body);
        ASSERT_EQ(rows.as_array().size(), 1u) << read.body;
        const json::object& order = rows.as_array()[0].as_object();
        EXPECT_EQ(number_of(order.at("total_amount")), kAmounts[0]);
        std::vector<double> totals;
        for (const auto& item : order.at("order_items").as_array()) {
            const double total = number_of(item.at("total_price"));
            EXPECT_EQ(number_of(item.at("products").at("price")), total) << read.body;
            totals.push_back(total);
        }
        std::sort(totals.begin(), totals.end());
        EXPECT_EQ(totals, expected) << read.body;
    }
}

}  // namespace
}  // namespace lunavera::rest
