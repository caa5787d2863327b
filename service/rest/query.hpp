#pragma once
// The parsed form of a REST query string: what to select, how to filter, order and page each
// resource. Names here are unchecked; the SQL builder checks each one against the catalogue.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lunavera::rest {

// One entry of a select list: `*`, a column (optionally renamed) or an embedded resource.
struct SelectItem {
    enum class Kind { star, column, embed };
    Kind kind = Kind::column;
    std::string name;    // column or embedded table
    std::string alias;   // output key when renamed; empty otherwise
    std::string hint;    // embed: foreign-key column or constraint that picks the relationship
    bool inner = false;  // embed: drop parents whose embed is null or empty
    std::vector<SelectItem> children;

    const std::string& key() const { return alias.empty() ? name : alias; }
};

enum class Op { eq, neq, gt, gte, lt, lte, like, ilike, is, in };

// A filter tree: a condition on one column, or an and/or of subtrees; either may be negated.
struct Filter {
    enum class Kind { condition, all, any };
    Kind kind = Kind::condition;
    bool negated = false;
    std::string column;
    Op op = Op::eq;
    std::string value;                // eq..ilike, is
    std::vector<std::string> values;  // in
    std::vector<Filter> children;     // all, any
};

struct OrderTerm {
    std::string column;
    bool descending = false;
    std::optional<bool> nulls_first;  // unset: the engine's default for the direction
};

// Filters, order and paging of one resource: the top level or an embed reached by a path.
struct Scope {
    std::vector<Filter> filters;  // all must hold
    std::vector<OrderTerm> order;
    std::optional<std::int64_t> limit;
    std::optional<std::int64_t> offset;
};

struct Query {
    std::vector<SelectItem> select;  // `*` when the query names none
    bool select_given = false;
    // Key: the embed path joined by '.' ("" is the requested table itself).
    std::map<std::string, Scope> scopes;
    std::vector<std::string> on_conflict;
    std::optional<std::vector<std::string>> columns;

    const Scope& top() const;
};

}  // namespace lunavera::rest
