#pragma once
// The optional row filter of a postgres_changes subscription: "column=op.value" with op one
// of eq, neq, lt, lte, gt, gte, in (in takes "(a,b,c)").

#include <boost/json/object.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lunavera::realtime {

struct RowFilter {
    enum class Op { eq, neq, lt, lte, gt, gte, in };
    std::string column;
    Op op = Op::eq;
    std::vector<std::string> values;  // one, except for `in`

    // nullopt when the text is not a filter of that form.
    static std::optional<RowFilter> parse(std::string_view text);

    // SQL-like: a missing or null column never matches.
    bool matches(const boost::json::object& row) const;
};

}  // namespace lunavera::realtime
