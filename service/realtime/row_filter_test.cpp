#include "realtime/row_filter.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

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
        ASSERT_TRUE(f) << c.filter;
        EXPECT_EQ(f->matches(row), c.matches) << c.filter;
    }
}

TEST(RealtimeRowFilter, RefusesMalformedFilters) {
    for (const char* text : {"", "id", "=eq.1", "id=eq", "id=like.a", "id=in.a,b", "id=in.(a"}) {
        EXPECT_FALSE(RowFilter::parse(text)) << text;
    }
}

}  // namespace
}  // namespace lunavera::realtime
