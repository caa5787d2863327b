/*
 * Exercises RowFilter::parse and matches on fixed rows. The cases cover the operators against
 * strings, numbers, booleans and nulls, and in() lists with quoting, spacing, numeric equivalence
 * and a hundred values. The last test checks the texts that parse must refuse.
 */
#include "realtime/row_filter.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <string>

namespace lunavera::realtime {
namespace {

TEST(RealtimeRowFilter, MatchesRowsAsSqlWould) {
    const auto row =
        boost::json::parse(
            R"({"id":"a1","order_id":"o7","quantity":3,"price":2.5,"ok":true,"n":null})")
            .as_object();
    struct Case {
        const char* filter;
        bool matches;
    } cases[] = {
        {"order_id=eq.o7", true}, {"order_id=eq.o8", false},    {"order_id=neq.o8", true},
        {"quantity=gt.2", true},  {"quantity=gte.3", true},     {"quantity=lt.3", false},
        {"quantity=lte.3", true}, {"price=eq.2.5", true},       {"ok=eq.true", true},
        {"id=in.(a0,a1)", true},  {"id=in.(a0,\"a2\")", false}, {"n=eq.null", false},
        {"n=neq.x", false},       {"missing=neq.x", false},     {"quantity=eq.three", false},
    };
    for (const auto& c : cases) {
        auto f = RowFilter::parse(c.filter);
        // Every filter in these tables is well formed, so a parse failure stops the test at that
        // case.
        ASSERT_TRUE(f) << c.filter;
        EXPECT_EQ(f->matches(row), c.matches) << c.filter;
    }
}

// An in() list is a set of its values: text, numbers and booleans compare as they do one by one.
TEST(RealtimeRowFilter, InListsMatchByValue) {
    const auto row =
        boost::json::parse(R"({"status":"Ready","quantity":3,"price":2.5,"ok":false,"zero":0})")
            .as_object();
    // A list of v0 to v98 followed by Ready: 100 values, matched only by its last one.
    std::string hundred = "status=in.(";
    for (int i = 0; i < 99; ++i) hundred += "v" + std::to_string(i) + ",";
    hundred += "Ready)";
    struct Case {
        std::string filter;
        bool matches;
        std::size_t values;
    } cases[] = {
        {hundred, true, 100},
        {"status=in.(Pending,\"Ready\")", true, 2},
        {"status=in.(ready,Ready )", false, 2},
        {"quantity=in.(1,3.0)", true, 2},
        {"quantity=in.(1,2)", false, 2},
        {"quantity=in.(Ready,x3)", false, 2},
        {"price=in.(2.50)", true, 1},
        {"ok=in.(true,false)", true, 2},
        {"ok=in.(true,0)", false, 2},
        {"zero=in.(-0)", true, 1},
        {"quantity=in.(nan)", false, 1},
        {"quantity=eq.nan", false, 1},
        {"status=in.()", false, 1},
    };
    for (const auto& c : cases) {
        auto f = RowFilter::parse(c.filter);
        ASSERT_TRUE(f) << c.filter;
        EXPECT_EQ(f->matches(row), c.matches) << c.filter;
        // value_count reports the items that were parsed, so the empty list "()" counts as one.
        EXPECT_EQ(f->value_count(), c.values) << c.filter;
    }
}

TEST(RealtimeRowFilter, RefusesMalformedFilters) {
    // Each text lacks a column, an operator, a dot before the operand, a known operator, or a
    // parenthesised in() list.
    for (const char* text : {"", "id", "=eq.1", "id=eq", "id=like.a", "id=in.a,b", "id=in.(a"}) {
        EXPECT_FALSE(RowFilter::parse(text)) << text;
    }
}

}  // namespace
}  // namespace lunavera::realtime
