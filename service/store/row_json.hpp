#pragma once

#include <boost/json/object.hpp>

#include "store/catalogue.hpp"
#include "store/sqlite.hpp"

namespace lunavera::store {

// A row as SQLite's json_object() wrote it, turned into the form the API returns:
// booleans true/false, JSON columns as JSON values, unknown keys dropped.
boost::json::object typed_row(const Table& table, const boost::json::object& raw);

// A fixture's JSON value as a bound parameter: objects and arrays as their JSON text.
Value bound_value(const boost::json::value& value);

// The current row of a `SELECT *` on the table in the same form, with the stored doubles
// themselves rather than json_object()'s 15-digit rendering of them.
boost::json::object stored_row(const Table& table, const Statement& row);

}  // namespace lunavera::store
