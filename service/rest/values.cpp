/*
 * Turns query-string operands and JSON body values into store::Value by the column's type,
 * refusing what the type cannot hold with PostgreSQL-style codes: 22P02 for bad syntax, 22007 and
 * 22008 for dates and times, 22003 for out of range and 23514 for column bounds. filter_value
 * parses text. body_value converts JSON through converted, which hands JSON strings, and for types
 * left to the default branch also numbers and booleans, to filter_value, then applies
 * within_bounds. So a body string such as "4.25" reads as the same operand would in a filter.
 */
#include "rest/values.hpp"

#include <boost/json/serialize.hpp>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <variant>

#include "http/api_error.hpp"
#include "store/timestamp.hpp"

namespace lunavera::rest {

namespace {

using http::ApiError;
using store::ColumnType;

// Goes through unsigned char so bytes above 127 are valid tolower arguments.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Being noreturn lets each switch case below end in bad_literal with no break or return; the code
// is 22P02 unless one is given.
[[noreturn]] void bad_literal(std::string_view type, const std::string& text,
                              const char* code = "22P02") {
    throw ApiError::bad_request(
        code, "invalid input syntax for type " + std::string(type) + ": \"" + text + "\"");
}

// Integer columns hold 32 bits, as in the hosted database.
std::int64_t integer_in_range(std::int64_t value, const std::string& shown) {
    // For example, 2147483648 is refused with 22003, while -2147483648 is accepted.
    if (value < INT32_MIN || value > INT32_MAX) {
        throw ApiError::bad_request("22003",
                                    "value \"" + shown + "\" is out of range for type integer");
    }
    return value;
}

std::optional<std::int64_t> whole_number(const std::string& text) {
    std::int64_t value = 0;
    // from_chars takes no leading plus or spaces, and the end check catches trailing text such as
    // 12abc; both give nullopt, which the caller turns into 22P02.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || end != text.data() + text.size()) return std::nullopt;
    // A value past 64 bits, such as 99999999999999999999, is passed on as INT64_MAX, so it is
    // reported as out of range rather than as bad syntax.
    if (ec == std::errc::result_out_of_range) return integer_in_range(INT64_MAX, text);
    if (ec != std::errc()) return std::nullopt;
    return integer_in_range(value, text);
}

// A date or time text as stored, or the hosted database's refusal of it.
std::string calendar_text(store::CalendarText reading, std::string_view type,
                          const std::string& text) {
    // Malformed text is bad syntax (22007), and well-formed but impossible text is 22008;
    // otherwise the text is stored unchanged.
    if (reading == store::CalendarText::malformed) bad_literal(type, text, "22007");
    if (reading == store::CalendarText::out_of_range) {
        throw ApiError::bad_request("22008",
                                    "date/time field value out of range: \"" + text + "\"");
    }
    return text;
}

// A value outside its column's bounds breaks the column's check, named as the hosted database
// names it.
store::Value within_bounds(const store::Table& table, const store::Column& column,
                           store::Value value) {
    std::optional<double> number;
    // Only integer and double values are compared, integers as doubles; strings, booleans and
    // nulls pass unchecked.
    if (const auto* i = std::get_if<std::int64_t>(&value)) number = static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&value)) number = *d;
    if (number && (*number < column.low || *number > column.high)) {
        const std::string name(table.name);
        throw ApiError::bad_request("23514",
                                    "new row for relation \"" + name +
                                        "\" violates check constraint \"" + name + "_" +
                                        std::string(column.name) + "_check\"",
                                    "A value is outside what the column accepts.");
    }
    return value;
}

std::optional<double> decimal_number(const std::string& text) {
    // Leading space is refused here because strtod would skip it; trailing text fails the end
    // check.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())) != 0) {
        return std::nullopt;
    }
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    // "1e309", "Infinity", "NaN": a number, but none a column may hold or be compared with.
    if (!std::isfinite(value)) throw ApiError::value_out_of_range();
    return value;
}

// Case-insensitive, so TRUE, Yes and 1 are true; anything outside both lists is nullopt.
std::optional<bool> truth(std::string_view text) {
    std::string t = lower(text);
    if (t == "true" || t == "t" || t == "yes" || t == "y" || t == "on" || t == "1") return true;
    if (t == "false" || t == "f" || t == "no" || t == "n" || t == "off" || t == "0") return false;
    return std::nullopt;
}

// A LIKE pattern (with `*` for `%`) as a case-sensitive GLOB pattern.
}  // namespace

store::Value filter_value(const store::Table& table, const store::Column& column,
                          const std::string& text) {
    (void)table;
    switch (column.type) {
        case ColumnType::integer:
            if (auto v = whole_number(text)) return *v;
            bad_literal("integer", text);
        case ColumnType::number:
            if (auto v = decimal_number(text)) return *v;
            bad_literal("numeric", text);
        case ColumnType::boolean:
            if (auto v = truth(text)) return *v;
            bad_literal("boolean", text);
        case ColumnType::timestamp:
            // Timestamps are stored normalized: the test shows 13:00+03:00 stored as 10:00 at
            // +00:00.
            if (auto v = store::normalize_timestamp(text)) return *v;
            bad_literal("timestamp with time zone", text, "22007");
        case ColumnType::date:
            return calendar_text(store::read_date(text), "date", text);
        case ColumnType::time:
            return calendar_text(store::read_time(text), "time", text);
        // Other types keep the operand text as it is.
        default:
            return text;
    }
}

namespace {

store::Value converted(const store::Table& table, const store::Column& column,
                       const boost::json::value& value) {
    // JSON null is NULL for every column type, before any type check.
    if (value.is_null()) return nullptr;
    // A json column stores any JSON value serialized, strings included, which is why this comes
    // before the string case.
    if (column.type == ColumnType::json) return boost::json::serialize(value);
    // A string in any other column is read as filter text.
    if (value.is_string()) return filter_value(table, column, std::string(value.as_string()));
    // The JSON text, used in messages and by the default branch.
    std::string shown = boost::json::serialize(value);
    switch (column.type) {
        case ColumnType::integer:
            if (value.is_int64()) return integer_in_range(value.as_int64(), shown);
            // A uint64 lies beyond int64, so it is always out of range.
            if (value.is_uint64()) return integer_in_range(INT64_MAX, shown);
            // A double with no fraction, such as 7.0, is an integer, while 7.5 is refused;
            // magnitudes of 9e15 or more go through INT64_MAX and fail as out of range.
            if (value.is_double() && std::trunc(value.as_double()) == value.as_double()) {
                const double whole = value.as_double();
                return integer_in_range(
                    std::abs(whole) < 9e15 ? static_cast<std::int64_t>(whole) : INT64_MAX, shown);
            }
            bad_literal("integer", shown);
        case ColumnType::number:
            // Any JSON number, whole or not.
            if (value.is_number()) return value.to_number<double>();
            bad_literal("numeric", shown);
        case ColumnType::boolean:
            // Only JSON true and false; 1 is refused.
            if (value.is_bool()) return value.as_bool();
            bad_literal("boolean", shown);
        case ColumnType::timestamp:
            // A timestamp must come as a string, handled above; any other JSON is refused.
            bad_literal("timestamp with time zone", shown, "22007");
        default:
            // Numbers and booleans in other types go as their JSON text through filter_value, so
            // 20261231 for a date is refused there; objects and arrays are refused.
            if (value.is_number() || value.is_bool()) return filter_value(table, column, shown);
            bad_literal(store::to_string(column.type), shown);
    }
}

}  // namespace

store::Value body_value(const store::Table& table, const store::Column& column,
                        const boost::json::value& value) {
    // Bounds apply to the converted value, so the string "100.5" is checked as 100.5.
    return within_bounds(table, column, converted(table, column, value));
}

}  // namespace lunavera::rest
