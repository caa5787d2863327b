/*
 * Checks body_value and filter_value against tables from the schema catalogue. A table of cases
 * pairs a column and JSON text with the expected rendering of the stored value, or with nullptr
 * where an ApiError must be thrown. A second test confirms that non-finite numbers given as
 * strings fail with 22003 "value out of range".
 */
#include "rest/values.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <string>
#include <variant>

#include "http/api_error.hpp"
#include "rest/sql_builder.hpp"

namespace lunavera::rest {
namespace {

// Renders a Value for comparison; doubles go through std::to_string, hence six decimals such as
// 12.500000.
std::string show(const store::Value& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::nullptr_t>) {
                return "NULL";
            } else if constexpr (std::is_same_v<V, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<V, bool>) {
                return v ? "true" : "false";
            } else {
                return std::to_string(v);
            }
        },
        value);
}

TEST(BodyValue, ConvertsByColumnType) {
    const store::Table& products = table_named("products");
    const store::Table& reports = table_named("end_of_day_reports");
    const store::Table& tables = table_named("tables");
    const store::Table& reservations = table_named("reservations");
    struct Case {
        const store::Table* table;
        const char* column;
        const char* json;
        const char* shown;  // nullptr: refused
    };
    // Covers each column type's accepted and refused forms, including strings read as numbers,
    // timestamps normalized to +00:00 and bounds checks.
    const Case cases[] = {
        {&products, "price", "12.5", "12.500000"},
        {&products, "price", "3", "3.000000"},
        {&products, "price", "\"4.25\"", "4.250000"},
        {&products, "price", "\"a lot\"", nullptr},
        {&products, "price", "[1]", nullptr},
        {&products, "track_stock", "true", "true"},
        {&products, "track_stock", "1", nullptr},
        {&products, "name", "\"Çay\"", "Çay"},
        {&products, "name", "null", "NULL"},
        {&products, "name", "{\"a\":1}", nullptr},
        {&reports, "order_count", "7", "7"},
        {&reports, "order_count", "7.5", nullptr},
        {&reports, "top_products", "[{\"name\":\"Çay\",\"qty\":2}]",
         "[{\"name\":\"Çay\",\"qty\":2}]"},
        {&reports, "business_day_end", "\"2024-05-01T10:00:00.000Z\"",
         "2024-05-01T10:00:00.000000+00:00"},
        {&reports, "business_day_end", "\"2024-05-01T13:00:00+03:00\"",
         "2024-05-01T10:00:00.000000+00:00"},
        {&reports, "business_day_end", "\"not a time\"", nullptr},
        // Bounds and 32-bit integers hold for updates as for inserts: one reading of a value.
        {&products, "price", "0", "0.000000"},
        {&products, "price", "-0.5", nullptr},
        {&products, "tax_rate", "\"100\"", "100.000000"},
        {&products, "tax_rate", "\"100.5\"", nullptr},
        {&tables, "capacity", "1000", "1000"},
        {&tables, "capacity", "0", nullptr},
        {&tables, "capacity", "2147483648", nullptr},
        {&reservations, "date", "\"2026-12-31\"", "2026-12-31"},
        {&reservations, "date", "20261231", nullptr},
        {&reservations, "time", "\"19:00\"", "19:00"},
        {&reservations, "time", "\"7 pm\"", nullptr},
    };
    for (const auto& c : cases) {
        const store::Column* column = c.table->column(c.column);
        // A missing column stops the test here rather than dereferencing null below.
        ASSERT_NE(column, nullptr) << c.column;
        auto value = boost::json::parse(c.json);
        if (c.shown == nullptr) {
            // Any ApiError passes; the code is not checked here.
            EXPECT_THROW(body_value(*c.table, *column, value), http::ApiError) << c.json;
        } else {
            EXPECT_EQ(show(body_value(*c.table, *column, value)), c.shown) << c.json;
        }
    }
}

TEST(BodyValue, NumbersThatAreNotFiniteAreOutOfRange) {
    const store::Table& products = table_named("products");
    const store::Column& price = *products.column("price");
    // Each is a JSON string, so it reaches decimal_number through filter_value, where strtod reads
    // it as infinite or NaN.
    for (const char* text : {"Infinity", "-inf", "NaN", "1e309"}) {
        try {
            body_value(products, price, boost::json::string(text));
            // Reached only when nothing was thrown.
            ADD_FAILURE() << text;
        } catch (const http::ApiError& e) {
            EXPECT_EQ(e.code(), "22003") << text;
            EXPECT_EQ(e.message(), "value out of range") << text;
        }
        // The same text as a query operand must also be refused.
        EXPECT_THROW(filter_value(products, price, text), http::ApiError) << text;
    }
}

}  // namespace
}  // namespace lunavera::rest
