#pragma once

#include <boost/json/object.hpp>

#include "store/catalogue.hpp"

namespace lunavera::store {

// A row as SQLite's json_object() wrote it, turned into the form the API returns:
// booleans true/false, JSON columns as JSON values, unknown keys dropped.
boost::json::object typed_row(const Table& table, const boost::json::object& raw);

}  // namespace lunavera::store
