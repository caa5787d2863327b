/*
 * Tests for reading REST request options: merging Prefer headers into flags, spotting the
 * single-object Accept type, paging from a Range header, and turning parser failures into 400
 * errors. Requests are built with only the headers a case needs, and the query string is set
 * directly where a case uses one.
 */
#include "rest/request_options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http/api_error.hpp"

namespace lunavera::rest {
namespace {

// A GET request carrying only the given headers; its query string stays empty until a test sets
// it.
http::Request with_headers(std::vector<std::pair<std::string, std::string>> headers) {
    http::Request request;
    request.method = "GET";
    request.headers = std::move(headers);
    return request;
}

TEST(Preferences, CommaJoinedAndRepeatedHeaders) {
    struct Case {
        std::vector<std::string> prefer;
        bool representation, count, merge, ignore, missing_default;
    };
    // Cases cover items with and without spaces after commas, two Prefer headers adding up, a
    // later return item overriding an earlier one, and near-miss spellings that set nothing.
    const Case cases[] = {
        {{}, false, false, false, false, false},
        {{"return=representation"}, true, false, false, false, false},
        {{"resolution=merge-duplicates, return=representation"}, true, false, true, false, false},
        {{"resolution=merge-duplicates,return=representation"}, true, false, true, false, false},
        {{"count=exact"}, false, true, false, false, false},
        {{"return=minimal", "count=exact , missing=default"}, false, true, false, false, true},
        {{"resolution=ignore-duplicates"}, false, false, false, true, false},
        {{"return=representation, return=minimal"}, false, false, false, false, false},
        {{"count=exactly, return=representations"}, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, std::string>> headers;
        for (const auto& p : c.prefer) headers.emplace_back("prefer", p);
        Preferences p = preferences(with_headers(headers));
        // Only the first header value labels a failure, which is enough to find the case.
        std::string shown = c.prefer.empty() ? "(none)" : c.prefer.front();
        EXPECT_EQ(p.representation, c.representation) << shown;
        EXPECT_EQ(p.count, c.count) << shown;
        EXPECT_EQ(p.merge_duplicates, c.merge) << shown;
        EXPECT_EQ(p.ignore_duplicates, c.ignore) << shown;
        EXPECT_EQ(p.missing_default, c.missing_default) << shown;
    }
}

TEST(WantsObject, OnlyTheSingleObjectMedia) {
    EXPECT_TRUE(wants_object(with_headers({{"accept", "application/vnd.pgrst.object+json"}})));
    EXPECT_TRUE(wants_object(
        with_headers({{"accept", "application/vnd.pgrst.object+json;nulls=stripped"}})));
    EXPECT_FALSE(wants_object(with_headers({{"accept", "*/*"}})));
    EXPECT_FALSE(wants_object(with_headers({})));
}

TEST(ApplyRange, PagesWhenTheQueryDoesNot) {
    struct Case {
        const char* range;
        const char* query;
        std::optional<std::int64_t> offset, limit;
        bool refused;
    };
    // Refused rows are a reversed range, non-numbers, a missing first number and a value with no
    // dash.
    const Case cases[] = {
        {"0-9", "", 0, 10, false},
        {"5-", "", 5, std::nullopt, false},
        {"5-9", "limit=2", std::nullopt, 2, false},
        {"9-5", "", std::nullopt, std::nullopt, true},
        {"a-b", "", std::nullopt, std::nullopt, true},
        {"-5", "", std::nullopt, std::nullopt, true},
        {"7", "", std::nullopt, std::nullopt, true},
    };
    for (const auto& c : cases) {
        http::Request request = with_headers({{"range", c.range}});
        request.query = c.query;
        // The query string is parsed first, as for a real request, so "limit=2" stops the Range
        // "5-9" from paging at all.
        Query query = parse_request_query(request);
        if (c.refused) {
            try {
                apply_range(request, query);
                // Reached only if apply_range did not throw.
                ADD_FAILURE() << c.range;
            } catch (const http::ApiError& e) {
                EXPECT_EQ(e.status(), 416) << c.range;
            }
            continue;
        }
        apply_range(request, query);
        EXPECT_EQ(query.top().offset, c.offset) << c.range;
        EXPECT_EQ(query.top().limit, c.limit) << c.range;
    }
}

TEST(ParseRequestQuery, MalformedIsA400WithTheParserDetails) {
    http::Request request = with_headers({});
    // The unclosed embed parenthesis makes the parser fail, and its details have to reach the
    // ApiError.
    request.query = "select=id,areas(name";
    try {
        parse_request_query(request);
        ADD_FAILURE();
    } catch (const http::ApiError& e) {
        EXPECT_EQ(e.status(), 400);
        EXPECT_EQ(e.code(), "PGRST100");
        EXPECT_TRUE(e.details().has_value());
    }
}

}  // namespace
}  // namespace lunavera::rest
