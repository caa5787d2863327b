#pragma once
// Outside values as stored values of a column: a filter operand from the query string or a
// value of a JSON body, converted by the column's type.

#include <boost/json/value.hpp>
#include <string>

#include "store/catalogue.hpp"
#include "store/sqlite.hpp"

namespace lunavera::rest {

// A filter operand (query text) or a body value (JSON) as the column's stored value;
// 400 "22P02"/"22007" when it cannot be one.
store::Value filter_value(const store::Table& table, const store::Column& column,
                          const std::string& text);
store::Value body_value(const store::Table& table, const store::Column& column,
                        const boost::json::value& value);

}  // namespace lunavera::rest
