/*
 * Parses ISO-8601-style date and time text by hand, either turning it into one canonical UTC
 * string or classifying a bare date or time of day as valid, malformed or out of range. A small
 * cursor, Reader, feeds date_fields and time_fields, which check shape only; callers then check
 * calendar and clock ranges. Normalizing turns the date into a day count since 1970-01-01, adds
 * the time, subtracts the zone offset, and lets format_utc turn the microsecond total back into
 * calendar fields and text.
 */
#include "store/timestamp.hpp"

#include <cstdint>
#include <cstdio>

namespace lunavera::store {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // Counts years from March, so January and February belong to the previous year and a leap day
    // falls last. Worked example, 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080,
    // and 4*146097+135080-719468 gives 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, int& y, unsigned& m, unsigned& d) {
    z += 719468;
    // Floors the division for negative counts, so era and doe stay non-negative within their
    // cycle.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // Adds one back for January and February, undoing the March-based year.
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned days_in_month(int y, unsigned m) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12; in_calendar checks the month before it calls this.
    return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}
    bool done() const { return pos_ == text_.size(); }
    // Returns '\0' past the end, so digit and character tests fail there without a separate bounds
    // check.
    char peek() const { return done() ? '\0' : text_[pos_]; }
    bool accept(char c) {
        if (peek() != c) return false;
        ++pos_;
        return true;
    }
    // Exactly n digits.
    std::optional<int> digits(int n) {
        // On failure the cursor stays past the digits already read; every caller gives up on
        // nullopt, so that position is never used.
        int value = 0;
        for (int i = 0; i < n; ++i) {
            const char c = peek();
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
            ++pos_;
        }
        return value;
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

std::string format_utc(std::int64_t micros_since_epoch) {
    // Division truncates toward zero, so a negative count leaves a negative remainder; moving back
    // one day puts rest in 0 up to one day. For -1 µs this gives days -1 and rest 86,399,999,999,
    // which formats as 1969-12-31T23:59:59.999999.
    std::int64_t days = micros_since_epoch / 86'400'000'000;
    std::int64_t rest = micros_since_epoch % 86'400'000'000;
    if (rest < 0) {
        rest += 86'400'000'000;
        --days;
    }
    int y = 0;
    unsigned m = 0, d = 0;
    civil_from_days(days, y, m, d);
    const auto seconds = rest / 1'000'000;
    const auto micros = rest % 1'000'000;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%06d+00:00", y, m, d,
                  static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60), static_cast<int>(micros));
    return buffer;
}

struct DateFields {
    int year = 0;
    int month = 0;
    int day = 0;
};

// "YYYY-MM-DD" by shape only.
std::optional<DateFields> date_fields(Reader& r) {
    // Shape only: month 13 or 30 February pass here and are refused by in_calendar.
    const auto year = r.digits(4);
    if (!year || !r.accept('-')) return std::nullopt;
    const auto month = r.digits(2);
    if (!month || !r.accept('-')) return std::nullopt;
    const auto day = r.digits(2);
    if (!day) return std::nullopt;
    return DateFields{*year, *month, *day};
}

bool in_calendar(const DateFields& d) {
    // Year 0 passes this check, since is_leap(0) is true; read_date refuses it separately and
    // normalize_timestamp does not.
    return d.month >= 1 && d.month <= 12 && d.day >= 1 &&
           d.day <= static_cast<int>(days_in_month(d.year, static_cast<unsigned>(d.month)));
}

struct TimeFields {
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::int64_t micros = 0;
};

// "HH:MM", "HH:MM:SS" or "HH:MM:SS.f…" by shape only; fractions past microseconds are cut.
std::optional<TimeFields> time_fields(Reader& r) {
    TimeFields t;
    const auto h = r.digits(2);
    if (!h || !r.accept(':')) return std::nullopt;
    const auto mi = r.digits(2);
    if (!mi) return std::nullopt;
    t.hour = *h;
    t.minute = *mi;
    // Seconds and the fraction are optional, and the parts left out stay zero.
    if (!r.accept(':')) return t;
    const auto s = r.digits(2);
    if (!s) return std::nullopt;
    t.second = *s;
    if (!r.accept('.')) return t;
    int count = 0;
    // Every fraction digit is consumed so the text can end cleanly, but only the first six count:
    // ".1234567" gives 123456, cut rather than rounded.
    while (r.peek() >= '0' && r.peek() <= '9') {
        const int digit = r.peek() - '0';
        r.accept(r.peek());
        if (count < 6) t.micros = t.micros * 10 + digit;
        ++count;
    }
    if (count == 0) return std::nullopt;
    // Scales a short fraction up to microseconds: ".5" reads 5, then becomes 500000.
    for (; count < 6; ++count) t.micros *= 10;
    return t;
}

}  // namespace

std::optional<std::string> normalize_timestamp(std::string_view text) {
    Reader r(text);
    const auto date = date_fields(r);
    if (!date || !in_calendar(*date)) return std::nullopt;
    TimeFields time;
    std::int64_t offset_minutes = 0;
    if (!r.done()) {
        // T, t or a space separates date and time. A bare date skips this block and means midnight
        // UTC.
        if (!r.accept('T') && !r.accept('t') && !r.accept(' ')) return std::nullopt;
        const auto read = time_fields(r);
        // Hour 24 is refused here, although read_time accepts 24:00.
        if (!read || read->hour > 23 || read->minute > 59 || read->second > 59) {
            return std::nullopt;
        }
        time = *read;
        // Z gives a zero offset; text with no zone at all also keeps offset zero.
        if (r.accept('Z') || r.accept('z')) {
        } else if (r.peek() == '+' || r.peek() == '-') {
            const int sign = r.peek() == '-' ? -1 : 1;
            r.accept(r.peek());
            const auto oh = r.digits(2);
            if (!oh) return std::nullopt;
            int om = 0;
            // Both the minutes and the colon before them are optional, so "+03", "+0300" and
            // "+03:00" all read. Anything left after the hours must be two minute digits.
            if (!r.done()) {
                r.accept(':');
                const auto m2 = r.digits(2);
                if (!m2) return std::nullopt;
                om = *m2;
            }
            if (*oh > 23 || om > 59) return std::nullopt;
            offset_minutes = sign * (*oh * 60 + om);
        }
        if (!r.done()) return std::nullopt;
    }
    const std::int64_t days = days_from_civil(date->year, static_cast<unsigned>(date->month),
                                              static_cast<unsigned>(date->day));
    const std::int64_t seconds =
        days * 86400 + time.hour * 3600 + time.minute * 60 + time.second - offset_minutes * 60;
    return format_utc(seconds * 1'000'000 + time.micros);
}

CalendarText read_date(std::string_view text) {
    Reader r(text);
    const auto date = date_fields(r);
    if (!date || !r.done()) return CalendarText::malformed;
    // Year 0000 counts as out of range here, even though its month and day fit.
    return in_calendar(*date) && date->year >= 1 ? CalendarText::valid : CalendarText::out_of_range;
}

CalendarText read_time(std::string_view text) {
    Reader r(text);
    const auto time = time_fields(r);
    if (!time || !r.done()) return CalendarText::malformed;
    // The end of the day, 24:00, is a time of day too.
    const bool midnight =
        time->hour == 24 && time->minute == 0 && time->second == 0 && time->micros == 0;
    // Minutes or seconds above 59 are out of range rather than malformed, because the shape was
    // right.
    const bool fits = time->hour < 24 && time->minute <= 59 && time->second <= 59;
    return fits || midnight ? CalendarText::valid : CalendarText::out_of_range;
}

// The cast drops precision below a microsecond before formatting.
std::string format_timestamp(std::chrono::system_clock::time_point moment) {
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(moment.time_since_epoch()).count();
    return format_utc(micros);
}

}  // namespace lunavera::store
