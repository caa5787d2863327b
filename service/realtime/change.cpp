/*
 * Builds a Change from one row change. The rows stay as objects for filter and read checks. The
 * data object every subscriber receives is serialised once here, with schema fixed to public,
 * record left out for DELETE, old_record left out for INSERT, and errors null.
 */
#include "realtime/change.hpp"

#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

namespace lunavera::realtime {

namespace json = boost::json;

Change make_change(std::string table, std::string type, json::object record,
                   json::object old_record, const json::array& columns,
                   std::string_view commit_timestamp) {
    json::object data;
    data["schema"] = "public";
    data["table"] = table;
    data["commit_timestamp"] = commit_timestamp;
    data["type"] = type;
    // The client throws when a record comes without its columns.
    data["columns"] = columns;
    if (type != "DELETE") data["record"] = record;
    if (type != "INSERT") data["old_record"] = old_record;
    data["errors"] = nullptr;
    // table and type were copied into data above, so moving them only now leaves data intact.
    Change c{std::move(table), std::move(type), std::move(record), std::move(old_record), {}};
    c.data = json::serialize(data);
    return c;
}

}  // namespace lunavera::realtime
