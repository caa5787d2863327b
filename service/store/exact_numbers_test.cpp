/*
 * Tests that amounts keep their exact double value on each path through the store: json_real
 * inside SQLite's JSON functions, json_number, parse_json_exactly compared with Boost's own parse,
 * and the change records a Store hands to subscribers after an insert and an update. Boost 1.81's
 * parser reads each kMisreadByBoost amount one unit off in the last place, so any path that goes
 * back to that parser fails these checks.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <cstdlib>
#include <string>
#include <vector>

#include "store/exact_json.hpp"
#include "store/json_number.hpp"
#include "store/store.hpp"
#include "store/test_folder.hpp"

namespace lunavera::store {
namespace {

using lunavera::testing::TestFolder;

// Amounts of the kind sums of prices make, each of which Boost 1.81's parser misreads by one
// unit in the last place.
const char* const kMisreadByBoost[] = {"0.11000000000000001", "1.3200000000000003",
                                       "458.12455122160236", "0.19035710899955927"};

// Returns the first column of the first row as text, or "NULL" when there is no row or the value
// is SQL NULL, so a missing result still compares as a string.
std::string one_text(Connection& db, const std::string& sql) {
    auto stmt = db.prepare(sql);
    if (!stmt.step() || stmt.is_null(0)) return "NULL";
    return stmt.column_text(0);
}

TEST(JsonReal, WritesTheShortestExactNumberInsideSqliteJson) {
    TestFolder folder;
    Connection db(folder.path() / "db");
    // json_real is registered by hand on this bare connection, and the cases below then run it
    // inside SQLite's own json_object.
    register_json_real(db.native());
    struct Case {
        const char* expr;
        const char* json;
    };
    // Each case exercises a branch of json_real: 0.1 + 0.2 is a REAL whose 15-digit form would
    // print as 0.3, so 0.30000000000000004 shows the shortest exact text is used; CAST(10 AS REAL)
    // prints as "10" and 1e-7 as "1e-07" in to_chars' shortest form; 9e999 overflows to infinity
    // and becomes null.
    const Case cases[] = {
        {"0.1 + 0.2", "0.30000000000000004"},
        {"4.999499999999999", "4.999499999999999"},
        {"1e-7", "1e-07"},
        {"CAST(10 AS REAL)", "10"},
        {"-0.5", "-0.5"},
        {"1e21", "1e+21"},
        {"10", "10"},            // integers stay as SQLite writes them
        {"NULL", "null"},        //
        {"9e999", "null"},       // infinities have no JSON form
        {"-9e999", "null"},      //
        {"'text'", "\"text\""},  // not a number: left alone
    };
    for (const auto& c : cases) {
        EXPECT_EQ(one_text(db, std::string("SELECT json_object('v', json_real(") + c.expr + "))"),
                  std::string("{\"v\":") + c.json + "}")
            << c.expr;
    }
    // json_group_array must embed the json_real results as numbers rather than quoted strings,
    // which shows the JSON subtype survives aggregation; the NULL row becomes null.
    EXPECT_EQ(one_text(db,
                       "SELECT json_group_array(json_real(x)) FROM (SELECT 0.1 + 0.2 AS x "
                       "UNION ALL SELECT NULL UNION ALL SELECT 2.5)"),
              "[0.30000000000000004,null,2.5]");
    // json_type answers "real", so SQLite takes the text as a JSON number and not as a string.
    EXPECT_EQ(one_text(db, "SELECT json_type(json_object('v', json_real(0.1 + 0.2)), '$.v')"),
              "real");
    EXPECT_EQ(json_number(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(json_number(std::strtod("inf", nullptr)), "null");
}

TEST(ParseJsonExactly, ReadsEveryNumberAsTheNearestDouble) {
    for (const char* text : kMisreadByBoost) {
        // Each amount appears in an array and in a nested object, so the handler re-reads numbers
        // inside both kinds of container.
        const std::string document = std::string(R"({"a":[)") + text + R"(,{"b":)" + text + "}]}";
        boost::system::error_code ec;
        const auto value = parse_json_exactly(document, ec);
        ASSERT_FALSE(ec) << document;
        // strtod gives the nearest double to the text, the value parse_json_exactly must match bit
        // for bit.
        const double expected = std::strtod(text, nullptr);
        const auto& a = value.at("a").as_array();
        EXPECT_EQ(a.at(0).as_double(), expected) << text;
        EXPECT_EQ(a.at(1).at("b").as_double(), expected) << text;
    }
}

TEST(ParseJsonExactly, OtherwiseReadsLikeBoost) {
    // Escaped strings, an integer beyond int64, -0.0 and 1e400 (infinity from both parsers) must
    // come out equal to boost::json::parse.
    const char* const same[] = {
        R"({"id":"x\u00e7\"y","n":-3,"big":18446744073709551615,"ok":true,"no":null})",
        R"([[],{},"",0,-0.0,1e400])",
    };
    for (const char* text : same) {
        boost::system::error_code ec;
        EXPECT_EQ(parse_json_exactly(text, ec), boost::json::parse(text)) << text;
        EXPECT_FALSE(ec) << text;
    }
    // Empty input, an unclosed object, trailing text, a leading zero, a missing value and a
    // partial literal must each set ec.
    for (const char* bad : {"", "{", "[1] x", "01", "{\"a\":}", "nul"}) {
        boost::system::error_code ec;
        parse_json_exactly(bad, ec);
        EXPECT_TRUE(ec) << bad;
    }
}

TEST(ChangeFeed, CarriesStoredAmountsExactly) {
    TestFolder folder;
    Store store(folder.path() / "db", {.consume_changes = true});
    std::vector<Change> changes;
    store.subscribe([&](const Change& c) { changes.push_back(c); });
    // Each write inserts one product and then doubles its price, so the feed gets an INSERT and
    // then an UPDATE for every amount.
    for (const char* text : kMisreadByBoost) {
        const double amount = std::strtod(text, nullptr);
        store.write(auth::AuthContext::anonymous(), [&](Connection& db) {
            const auto id = db.query_text(
                "INSERT INTO products(name, price, tax_rate) VALUES ('P', ?, ?) RETURNING id",
                std::vector<Value>{amount, amount});
            auto update = db.prepare("UPDATE products SET price = price * 2 WHERE id = ?");
            update.bind(1, *id).run();
        });
    }
    // Two changes per amount: index 2*i is the insert and 2*i+1 the update.
    ASSERT_EQ(changes.size(), 2 * std::size(kMisreadByBoost));
    for (std::size_t i = 0; i < std::size(kMisreadByBoost); ++i) {
        const double amount = std::strtod(kMisreadByBoost[i], nullptr);
        SCOPED_TRACE(kMisreadByBoost[i]);
        EXPECT_EQ(changes[2 * i].record.at("price").as_double(), amount);
        EXPECT_EQ(changes[2 * i].record.at("tax_rate").as_double(), amount);
        // Doubling is exact in binary, so the UPDATE's new price must equal twice the stored
        // amount and its old_record must hold the amount itself.
        EXPECT_EQ(changes[2 * i + 1].record.at("price").as_double(), amount * 2);
        EXPECT_EQ(changes[2 * i + 1].old_record.at("price").as_double(), amount);
    }
}

}  // namespace
}  // namespace lunavera::store
