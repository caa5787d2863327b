#pragma once
// One committed row change of a published table, ready for fan-out: the rows for matching
// and the serialised `data` object that every subscriber receives unchanged.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <string>
#include <string_view>

namespace lunavera::realtime {

struct Change {
    std::string table;
    std::string type;                // "INSERT", "UPDATE" or "DELETE"
    boost::json::object record;      // the row after the change (empty for DELETE)
    boost::json::object old_record;  // the row before it (empty for INSERT)
    std::string data;                // {"schema","table","commit_timestamp","type",...}
};

// `columns` is [{"name","type"}...] of the table; `commit_timestamp` ISO-8601 UTC.
Change make_change(std::string table, std::string type, boost::json::object record,
                   boost::json::object old_record, const boost::json::array& columns,
                   std::string_view commit_timestamp);

}  // namespace lunavera::realtime
