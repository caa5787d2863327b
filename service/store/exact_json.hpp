#pragma once

#include <boost/json/value.hpp>
#include <string_view>

namespace lunavera::store {

// Parses JSON text like boost::json::parse, except that every number with a fraction or an
// exponent becomes the nearest double. Boost 1.81's own parser can be one unit off in the last
// place for such numbers (about one amount in seven with 17 digits), which would change a
// stored or published money amount.
boost::json::value parse_json_exactly(std::string_view text, boost::system::error_code& ec);

// False when any number in the value is infinite or not a number (a literal such as 1e309
// parses as infinity), so that callers can refuse it before it reaches a column.
bool all_finite(const boost::json::value& value);

}  // namespace lunavera::store
