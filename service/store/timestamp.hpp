#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace lunavera::store {

// Timestamps are stored in one canonical UTC form, "YYYY-MM-DDTHH:MM:SS.ffffff+00:00",
// which sorts as text in time order; that is how filters compare them as instants.

// The canonical form of an ISO-8601 timestamp ("…Z", "…+03:00", "…+0300", a space for the
// "T", no zone meaning UTC, or a bare date meaning its midnight UTC); nullopt when malformed.
std::optional<std::string> normalize_timestamp(std::string_view text);

// How a date ("YYYY-MM-DD") or a time of day ("HH:MM", "HH:MM:SS", "HH:MM:SS.f") reads:
// text of another shape is malformed, a field outside the calendar or the clock out of range,
// as the hosted database tells them apart.
enum class CalendarText { valid, malformed, out_of_range };
CalendarText read_date(std::string_view text);
CalendarText read_time(std::string_view text);

// The canonical form of a moment.
std::string format_timestamp(std::chrono::system_clock::time_point moment);

}  // namespace lunavera::store
