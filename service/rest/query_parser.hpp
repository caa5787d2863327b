#pragma once
// Parses the form-encoded query string of a REST request into a Query. Pure: it knows no table,
// so every name it returns still has to be checked against the catalogue.

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rest/query.hpp"

namespace lunavera::rest {

// A malformed query; answered as a 400 "PGRST100".
class QueryError : public std::runtime_error {
  public:
    QueryError(const std::string& message, std::string details)
        : std::runtime_error(message), details_(std::move(details)) {}
    const std::string& details() const { return details_; }

  private:
    std::string details_;
};

// `+` is a space, then %XX bytes; a broken escape is kept as written.
std::string form_decode(std::string_view text);

// The decoded key/value pairs in the order given; a key may repeat.
std::vector<std::pair<std::string, std::string>> split_query(std::string_view raw);

std::vector<SelectItem> parse_select(std::string_view text);
// `value` is what follows `col=` (for example `not.in.(1,2)`).
Filter parse_condition(const std::string& column, std::string_view value);
// `text` is the parenthesised list of an or/and parameter.
Filter parse_logic(std::string_view text, bool any, bool negated);
std::vector<OrderTerm> parse_order(std::string_view text);
std::vector<std::string> parse_name_list(std::string_view text);

Query parse_query(std::string_view raw);

}  // namespace lunavera::rest
