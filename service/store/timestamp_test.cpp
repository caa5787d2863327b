/*
 * Pins the timestamp functions with literal input/expected tables. Every accepted zone form must
 * meet in one canonical UTC string, and malformed or impossible text must yield nullopt. Bare
 * dates and times of day must sort into valid, malformed or out of range, and canonical strings
 * must order as their instants do.
 */
#include "store/timestamp.hpp"

#include <gtest/gtest.h>

namespace lunavera::store {
namespace {

TEST(Timestamp, EveryZoneFormMeetsInOneCanonicalForm) {
    struct Case {
        const char* input;
        const char* expected;
    };
    // The cases include a day boundary crossed backwards, a leap day pushed into March, and a
    // fraction longer than six digits that gets cut.
    const Case cases[] = {
        {"2024-05-01T10:00:00Z", "2024-05-01T10:00:00.000000+00:00"},
        {"2024-05-01T10:00:00.000Z", "2024-05-01T10:00:00.000000+00:00"},
        {"2024-05-01T10:00:00+00:00", "2024-05-01T10:00:00.000000+00:00"},
        {"2024-05-01T13:00:00+03:00", "2024-05-01T10:00:00.000000+00:00"},
        {"2024-05-01T13:00:00+0300", "2024-05-01T10:00:00.000000+00:00"},
        {"2024-05-01T07:30:00-02:30", "2024-05-01T10:00:00.000000+00:00"},
        {"2024-05-01 10:00:00.5", "2024-05-01T10:00:00.500000+00:00"},
        {"2024-05-01T10:00:00.1234567Z", "2024-05-01T10:00:00.123456+00:00"},
        {"2024-05-01T10:00Z", "2024-05-01T10:00:00.000000+00:00"},
        {"2024-05-01", "2024-05-01T00:00:00.000000+00:00"},
        {"2024-01-01T01:00:00+03:00", "2023-12-31T22:00:00.000000+00:00"},
        {"2024-02-29T23:30:00-01:00", "2024-03-01T00:30:00.000000+00:00"},
        {"1970-01-01T00:00:00.000Z", "1970-01-01T00:00:00.000000+00:00"},
    };
    for (const auto& c : cases) {
        const auto result = normalize_timestamp(c.input);
        ASSERT_TRUE(result.has_value()) << c.input;
        EXPECT_EQ(*result, c.expected) << c.input;
    }
}

TEST(Timestamp, MalformedTextIsRefused) {
    // Covers empty text, unpadded fields, 30 February and 29 February in a non-leap year, hour 25,
    // a +24:00 offset, text after Z, a missing minute, an empty fraction and month 13.
    for (const char* input :
         {"", "yesterday", "2024-5-01", "2024-02-30", "2023-02-29T00:00:00Z",
          "2024-05-01T25:00:00Z", "2024-05-01T10:00:00+24:00", "2024-05-01T10:00:00Zjunk",
          "2024-05-01T10", "2024-05-01T10:00:00.", "2024-13-01", "'; DROP TABLE orders; --"}) {
        EXPECT_FALSE(normalize_timestamp(input).has_value()) << input;
    }
}

TEST(Timestamp, DatesAndTimesOfDayAreMalformedOrOutOfRangeAsTheHostedDatabaseSays) {
    using enum CalendarText;
    struct Case {
        const char* text;
        CalendarText date;
        CalendarText time;
    };
    // Each text goes through both readers, so every date is a malformed time and every time a
    // malformed date. A time of 24:00 is valid only while all later fields are zero.
    const Case cases[] = {
        {"2026-12-31", valid, malformed},
        {"2024-02-29", valid, malformed},
        {"2026-02-29", out_of_range, malformed},
        {"2026-13-01", out_of_range, malformed},
        {"0000-01-01", out_of_range, malformed},
        {"2026-1-5", malformed, malformed},
        {"2026-12-31T10:00", malformed, malformed},
        {"19:00", malformed, valid},
        {"19:00:30", malformed, valid},
        {"19:00:30.25", malformed, valid},
        {"24:00", malformed, valid},
        {"24:00:01", malformed, out_of_range},
        {"25:00", malformed, out_of_range},
        {"19:60", malformed, out_of_range},
        {"9:00", malformed, malformed},
        {"19.00", malformed, malformed},
        {"", malformed, malformed},
        {"yarın", malformed, malformed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_date(c.text), c.date) << c.text;
        EXPECT_EQ(read_time(c.text), c.time) << c.text;
    }
}

TEST(Timestamp, CanonicalTextSortsInTimeOrder) {
    // 12:59:59.999 at +03:00 is 09:59:59.999 UTC, just before 10:00 UTC, and the canonical texts
    // compare the same way.
    const auto earlier = normalize_timestamp("2024-05-01T12:59:59.999+03:00");
    const auto later = normalize_timestamp("2024-05-01T10:00:00Z");
    ASSERT_TRUE(earlier && later);
    EXPECT_LT(*earlier, *later);
    // The default time point is the epoch.
    EXPECT_EQ(format_timestamp(std::chrono::system_clock::time_point{}),
              "1970-01-01T00:00:00.000000+00:00");
}

}  // namespace
}  // namespace lunavera::store
