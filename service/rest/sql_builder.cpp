/*
 * Compiles a parsed Query into SQLite SQL text plus an ordered list of bound values. A Builder
 * holds the query, the caller's auth context, a counter that hands out table aliases t0, t1 and so
 * on, and the set of scope paths it has consumed. Its bind() appends a value and returns its ?N
 * placeholder, so placeholder numbers follow the order in which fragments are generated.
 * select_sql builds the row object first, then the conditions, then ordering, and calls
 * check_scopes last. Embeds follow a foreign key in either direction: to-one embeds become LEFT
 * JOINs and to-many embeds become correlated subqueries aggregated with json_rows.
 */
#include "rest/sql_builder.hpp"

#include <set>

#include "http/api_error.hpp"
#include "rest/values.hpp"

namespace lunavera::rest {

namespace {

using http::ApiError;
using store::Column;
using store::ColumnType;
using store::Table;
using store::Value;

// Wraps text in single quotes to form an SQL string literal; here it supplies the keys passed to
// json_object.
std::string q(std::string_view text) { return "'" + std::string(text) + "'"; }

// Resolves a name against the catalogue table; an unknown name throws 400 "42703" naming
// table.column, which is how bad select, filter and order columns are refused.
const Column& column_of(const Table& table, std::string_view name) {
    const Column* column = table.column(name);
    if (column == nullptr) {
        throw ApiError::bad_request("42703", "column " + std::string(table.name) + "." +
                                                 std::string(name) + " does not exist");
    }
    return *column;
}

// Turns a like pattern into a GLOB pattern: % and * become *, _ becomes ?, and literal ? and [ are
// wrapped in brackets so GLOB takes them as plain characters. For example "A_*" becomes "A?*".
std::string glob_pattern(std::string_view like) {
    std::string out;
    for (std::size_t i = 0; i < like.size(); ++i) {
        char c = like[i];
        // A backslash makes the next character literal, so "a\%" yields "a%". A trailing lone
        // backslash fails the bound check and is copied as an ordinary character.
        if (c == '\\' && i + 1 < like.size()) {
            c = like[++i];
            if (c == '*' || c == '?' || c == '[') {
                out += std::string("[") + c + "]";
            } else {
                out.push_back(c);
            }
        } else if (c == '%' || c == '*') {
            out.push_back('*');
        } else if (c == '_') {
            out.push_back('?');
        } else if (c == '?' || c == '[') {
            out += std::string("[") + c + "]";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Only * is rewritten to %, so "*ça*" becomes "%ça%"; % and _ keep their LIKE meaning, and
// backslash escapes them through the ESCAPE clause that condition() adds.
std::string ilike_pattern(std::string_view like) {
    std::string out(like);
    for (char& c : out) {
        if (c == '*') c = '%';
    }
    return out;
}

// Maps the ordering ops to their SQL operator, spaces included; every other op, eq among them,
// falls to " = ".
const char* comparison(Op op) {
    switch (op) {
        case Op::neq:
            return " <> ";
        case Op::gt:
            return " > ";
        case Op::gte:
            return " >= ";
        case Op::lt:
            return " < ";
        case Op::lte:
            return " <= ";
        default:
            return " = ";
    }
}

// How a stored value of the column appears in the JSON of a row.
std::string output_expr(const std::string& ref, const Column& column) {
    // Booleans are turned into JSON true or false, with NULL kept as NULL. json columns go through
    // json() so they nest as JSON rather than as a quoted string. Numbers go through json_real,
    // and any other type is emitted as stored.
    switch (column.type) {
        case ColumnType::boolean:
            return "CASE WHEN " + ref + " IS NULL THEN NULL WHEN " + ref +
                   " THEN json('true') ELSE json('false') END";
        case ColumnType::json:
            return "json(" + ref + ")";
        case ColumnType::number:
            return "json_real(" + ref + ")";
        default:
            return ref;
    }
}

// One foreign-key link used to embed a table: the join is target.target_column =
// parent.parent_column, and to_many marks that the embedded side may hold several rows per parent.
struct Relation {
    const Table* target = nullptr;
    std::string parent_column;  // in the parent table
    std::string target_column;  // in the embedded table
    bool to_many = false;
};

// A column counts as unique when it is the primary key or is listed in unique_columns.
bool is_unique(const Table& table, std::string_view column) {
    if (table.primary_key == column) return true;
    for (auto u : table.unique_columns) {
        if (u == column) return true;
    }
    return false;
}

// Finds the table named by the embed, then collects every foreign key joining the two tables in
// either direction, keeping only those the hint matches by key name or column. Exactly one match
// must remain.
Relation resolve(const Table& parent, const SelectItem& item) {
    const Table* target = store::find_table(item.name);
    auto no_relation = [&] {
        return ApiError::bad_request(
            "PGRST200",
            "Could not find a relationship between '" + std::string(parent.name) + "' and '" +
                item.name + "' in the schema cache",
            std::nullopt,
            "Perhaps you meant a table that has a foreign key to or from '" +
                std::string(parent.name) + "'.");
    };
    // Both an unknown table name and a table with no linking key answer the same 400 "PGRST200".
    if (target == nullptr) throw no_relation();
    std::vector<Relation> found;
    std::vector<std::string> names;
    // An empty hint accepts every key; "name!hint" keeps the keys whose name or column equals the
    // hint.
    auto hinted = [&](const store::ForeignKey& fk) {
        return item.hint.empty() || item.hint == fk.name || item.hint == fk.column;
    };
    // A key in the parent pointing at the target is many-to-one, so the embed yields a single
    // object.
    for (const auto& fk : parent.foreign_keys) {
        if (fk.target_table == target->name && hinted(fk)) {
            found.push_back({target, std::string(fk.column), std::string(fk.target_column), false});
            names.emplace_back(fk.name);
        }
    }
    // A key in the target pointing back at the parent is to-many, unless the target's key column
    // is unique, which makes it one-to-one.
    for (const auto& fk : target->foreign_keys) {
        if (fk.target_table == parent.name && hinted(fk)) {
            found.push_back({target, std::string(fk.target_column), std::string(fk.column),
                             !is_unique(*target, fk.column)});
            names.emplace_back(fk.name);
        }
    }
    if (found.empty()) throw no_relation();
    // Several matching keys answer "PGRST201" through multiple_choices, listing each option as
    // "name!keyname" so the client can add a hint.
    if (found.size() > 1) {
        std::string options;
        for (const auto& n : names) options += (options.empty() ? "" : ", ") + item.name + "!" + n;
        throw ApiError::multiple_choices(
            "PGRST201",
            "Could not embed because more than one relationship was found for '" +
                std::string(parent.name) + "' and '" + item.name + "'",
            std::nullopt, "Try changing '" + item.name + "' to one of the following: " + options);
    }
    return found.front();
}

// One Builder serves one statement: params, the alias counter and the used scopes accumulate
// across its calls, so every Sql needs a fresh Builder.
class Builder {
  public:
    // Keeps references only, so the query and auth context must outlive the Builder.
    Builder(const Query& query, const auth::AuthContext& who) : query_(query), who_(who) {}

    // Entry i is the value for placeholder ?(i+1); callers move it into Sql.params once the text
    // is complete.
    std::vector<Value> params;

    // The placeholder is the 1-based position in params, so the third value bound becomes "?3".
    std::string bind(Value value) {
        params.push_back(std::move(value));
        return "?" + std::to_string(params.size());
    }

    // Returns t0 on the first call, t1 on the next, and so on, keeping aliases distinct within the
    // statement, including those inside EXISTS subqueries.
    std::string next_alias() {
        // Appended, not "t" + to_string(...): GCC 12 at -O3 reports a false -Wrestrict on
        // the inlined insert at the front of a temporary.
        std::string alias = "t";
        alias += std::to_string(aliases_++);
        return alias;
    }

    // The JSON object of one row of `table` (alias `a`) shaped by the select items. Embeds of
    // one row join into `joins` of the same SELECT, so their objects need no re-parsing.
    std::string object(const Table& table, const std::string& a,
                       const std::vector<SelectItem>& items, const std::string& path,
                       std::string& joins) {
        // add() appends "'key', expr" pairs separated by commas. A star expands to every catalogue
        // column keyed by its own name, while a column item is keyed by item.key().
        std::string out;
        auto add = [&](const std::string& key, const std::string& expr) {
            out += (out.empty() ? "" : ", ") + q(key) + ", " + expr;
        };
        for (const auto& item : items) {
            switch (item.kind) {
                case SelectItem::Kind::star:
                    for (const auto& c : table.columns) {
                        add(std::string(c.name), output_expr(a + "." + quote_name(c.name), c));
                    }
                    break;
                case SelectItem::Kind::column: {
                    const Column& c = column_of(table, item.name);
                    add(item.key(), output_expr(a + "." + quote_name(c.name), c));
                    break;
                }
                case SelectItem::Kind::embed: {
                    // embed() runs even when the embed lists no children, so its join, access
                    // check and conditions still apply; only a non-empty child list adds a key to
                    // the object.
                    std::string expr = embed(table, a, item, path, joins);
                    if (!item.children.empty()) add(item.key(), expr);
                    break;
                }
            }
        }
        // json_object() with no arguments is an empty object.
        return "json_object(" + out + ")";
    }

    // Conditions on rows of `table` (alias `a`) at `path`: the scope's filters, the access
    // rule's row condition and the existence of every inner embed. Joined with AND.
    std::vector<std::string> conditions(const Table& table, const std::string& a,
                                        const std::vector<SelectItem>& items,
                                        const std::string& path, bool with_filters) {
        // require_access runs before any filter is built, so a refused table or column fails
        // before any filter value is converted.
        std::vector<std::string> out;
        RowRule rule =
            require_access(who_, table, access::Action::select, read_columns(table, items, path));
        // An own-profile grant adds, for example, t0."id" = ?1 bound to the user id.
        if (!rule.column.empty())
            out.push_back(a + "." + quote_name(rule.column) + " = " + bind(rule.value));
        if (with_filters) {
            // Looking the scope up through scope() also marks the path as used for check_scopes.
            if (const Scope* s = scope(path)) {
                for (const auto& f : s->filters) out.push_back(filter(table, a, f));
            }
        }
        for (const auto& item : items) {
            // Only !inner embeds add a condition; each gets its own alias and a separate EXISTS,
            // so a parent row survives only when some child passes the child's conditions. The
            // child filter values are then bound twice, once here and once in the embed's own
            // subquery.
            if (item.kind != SelectItem::Kind::embed || !item.inner) continue;
            Relation r = resolve(table, item);
            std::string b = next_alias();
            std::vector<std::string> inner =
                conditions(*r.target, b, item.children, child_path(path, item), true);
            // The join equality goes first so it leads the AND list, ahead of the access rule and
            // the filters.
            inner.insert(inner.begin(), b + "." + quote_name(r.target_column) + " = " + a + "." +
                                            quote_name(r.parent_column));
            out.push_back("EXISTS (SELECT 1 FROM " + quote_name(r.target->name) + " AS " + b +
                          " WHERE " + join(inner, " AND ") + ")");
        }
        return out;
    }

    // Without a scope there is no ordering or paging. An unset nulls placement follows the
    // direction: DESC puts nulls first and ASC puts them last.
    std::string order_and_paging(const Table& table, const std::string& a, const Scope* s) {
        if (s == nullptr) return "";
        std::string out;
        for (const auto& term : s->order) {
            const Column& c = column_of(table, term.column);
            bool nulls_first = term.nulls_first.value_or(term.descending);
            out += (out.empty() ? " ORDER BY " : ", ") + a + "." + quote_name(c.name) +
                   (term.descending ? " DESC" : " ASC");
            // A column without nulls needs no nulls clause, which would keep SQLite from
            // reading the rows in an index's order (pages by created_at and id do).
            if (c.nullable) out += nulls_first ? " NULLS FIRST" : " NULLS LAST";
        }
        // An offset with no limit binds LIMIT -1, which SQLite takes as no limit; offset=4 alone
        // gives params "-1|4".
        if (s->limit || s->offset) {
            out += " LIMIT " + bind(s->limit.value_or(-1));
            if (s->offset) out += " OFFSET " + bind(*s->offset);
        }
        return out;
    }

    // The columns a read of `table` at `path` shows, filters on or orders by.
    std::vector<std::string> read_columns(const Table& table, const std::vector<SelectItem>& items,
                                          const std::string& path) const {
        std::vector<std::string> out;
        for (const auto& item : items) {
            if (item.kind == SelectItem::Kind::star) {
                for (const auto& c : table.columns) out.emplace_back(c.name);
            } else if (item.kind == SelectItem::Kind::column) {
                out.push_back(item.name);
            }
        }
        // Reads the scopes directly rather than through scope(), so gathering columns does not
        // mark a path as used.
        auto it = query_.scopes.find(path);
        if (it != query_.scopes.end()) {
            for (const auto& f : it->second.filters) filter_columns(f, out);
            for (const auto& o : it->second.order) out.push_back(o.column);
        }
        return out;
    }

    // Walks and/or groups recursively, collecting the column of every leaf condition.
    static void filter_columns(const Filter& f, std::vector<std::string>& out) {
        if (f.kind == Filter::Kind::condition) out.push_back(f.column);
        for (const auto& child : f.children) filter_columns(child, out);
    }

    // Records the path as used even when the query has no scope for it.
    const Scope* scope(const std::string& path) {
        used_.insert(path);
        auto it = query_.scopes.find(path);
        return it == query_.scopes.end() ? nullptr : &it->second;
    }

    // Scopes that name an embed the select does not have.
    void check_scopes() const {
        // used_ is filled while object(), conditions() and embed() run, so this check is only
        // meaningful after they have all finished.
        for (const auto& [path, s] : query_.scopes) {
            if (!used_.count(path)) {
                throw ApiError::bad_request(
                    "PGRST108", "'" + path + "' is not an embedded resource in this request",
                    std::nullopt,
                    "Verify that '" + path + "' is included in the 'select' query parameter.");
            }
        }
    }

    // The scope path of an embed is the parent path plus its key, for example "waiter" for
    // waiter:profiles(...). An aliased embed may instead be addressed by its table name,
    // "profiles", but only when the query has a scope under that name and none under the alias.
    std::string child_path(const std::string& path, const SelectItem& item) {
        std::string by_key = path.empty() ? item.key() : path + "." + item.key();
        if (!item.alias.empty()) {
            // A prefix may also name the embedded table itself.
            std::string by_name = path.empty() ? item.name : path + "." + item.name;
            if (query_.scopes.count(by_name) && !query_.scopes.count(by_key)) return by_name;
        }
        return by_key;
    }

    // Groups recurse into their children, joined with OR for any and AND otherwise, and wrapped in
    // parentheses; a negated filter or group is prefixed with NOT.
    std::string filter(const Table& table, const std::string& a, const Filter& f) {
        std::string sql;
        if (f.kind != Filter::Kind::condition) {
            std::vector<std::string> parts;
            for (const auto& child : f.children) parts.push_back(filter(table, a, child));
            sql = "(" + join(parts, f.kind == Filter::Kind::any ? " OR " : " AND ") + ")";
        } else {
            sql = condition(table, a, f);
        }
        return f.negated ? "NOT " + sql : sql;
    }

    // Static so that where_clause can use it without a Builder.
    static std::string join(const std::vector<std::string>& parts, const std::string& sep) {
        std::string out;
        for (const auto& p : parts) out += (out.empty() ? "" : sep) + p;
        return out;
    }

  private:
    // References to the caller's query and auth context.
    const Query& query_;
    const auth::AuthContext& who_;
    // Next alias number; also counts the aliases used inside EXISTS subqueries.
    int aliases_ = 0;
    // Scope paths reached through scope(), compared against query_.scopes by check_scopes.
    std::set<std::string> used_;

    // Builds the ON or WHERE list of the embedded alias from the join equality followed by its
    // access rule, filters and inner-embed EXISTS.
    std::string embed(const Table& parent, const std::string& a, const SelectItem& item,
                      const std::string& path, std::string& joins) {
        Relation r = resolve(parent, item);
        std::string p = child_path(path, item);
        std::string b = next_alias();
        std::vector<std::string> on = conditions(*r.target, b, item.children, p, true);
        on.insert(on.begin(), b + "." + quote_name(r.target_column) + " = " + a + "." +
                                  quote_name(r.parent_column));
        const Scope* s = scope(p);
        // A to-one embed adds its LEFT JOIN to the caller's joins, so nested to-one embeds all
        // join into the same FROM clause.
        if (!r.to_many) {
            joins += " LEFT JOIN " + quote_name(r.target->name) + " AS " + b + " ON " +
                     join(on, " AND ");
            std::string obj = object(*r.target, b, item.children, p, joins);
            // A NULL primary key on the joined alias means the join found no row, which yields
            // JSON null instead of an object full of nulls.
            return "CASE WHEN " + b + "." + quote_name(r.target->primary_key) +
                   " IS NULL THEN NULL ELSE " + obj + " END";
        }
        // A to-many embed collects the joins of its own to-one children separately, because they
        // belong inside its subquery.
        std::string inner_joins;
        std::string obj = object(*r.target, b, item.children, p, inner_joins);
        std::string from = " FROM " + quote_name(r.target->name) + " AS " + b + inner_joins +
                           " WHERE " + join(on, " AND ");
        std::string tail = order_and_paging(*r.target, b, s);
        // Without ordering or paging, json_rows aggregates the objects straight from the
        // correlated subquery.
        if (tail.empty()) return "json((SELECT json_rows(" + obj + ")" + from + "))";
        // With ordering or paging, the objects are first selected as column j of a derived table
        // so that ORDER BY and LIMIT apply before aggregation; json(j) re-parses each object's
        // text.
        return "json((SELECT json_rows(json(j)) FROM (SELECT " + obj + " AS j" + from + tail +
               ")))";
    }

    // Value ops convert the text through filter_value for the column, so a number column binds
    // 10.5 as a real and bad input is refused there with codes such as "22P02". like maps to GLOB,
    // which is case-sensitive in SQLite, and ilike maps to LIKE, which is case-insensitive for
    // ASCII.
    std::string condition(const Table& table, const std::string& a, const Filter& f) {
        const Column& c = column_of(table, f.column);
        std::string ref = a + "." + quote_name(c.name);
        switch (f.op) {
            case Op::eq:
            case Op::neq:
            case Op::gt:
            case Op::gte:
            case Op::lt:
            case Op::lte:
                return ref + comparison(f.op) + bind(filter_value(table, c, f.value));
            case Op::like:
                return ref + " GLOB " + bind(glob_pattern(f.value));
            case Op::ilike:
                return ref + " LIKE " + bind(ilike_pattern(f.value)) + " ESCAPE '\\'";
            // "true" and "false" compare with the stored 1 and 0; any other value, "null"
            // included, becomes IS NULL and binds nothing.
            case Op::is:
                if (f.value == "true") return ref + " IS 1";
                if (f.value == "false") return ref + " IS 0";
                return ref + " IS NULL";
            case Op::in: {
                // An empty in-list becomes the constant 0, which matches no row.
                if (f.values.empty()) return "0";
                std::string list;
                for (const auto& v : f.values) {
                    list += (list.empty() ? "" : ", ") + bind(filter_value(table, c, v));
                }
                return ref + " IN (" + list + ")";
            }
        }
        return "0";
    }
};

// Gives an empty string for no conditions; otherwise " WHERE " followed by the conditions joined
// with AND.
std::string where_clause(const std::vector<std::string>& conditions) {
    return conditions.empty() ? "" : " WHERE " + Builder::join(conditions, " AND ");
}

}  // namespace

// Doubles every embedded double quote, so a"b becomes "a""b".
std::string quote_name(std::string_view name) {
    // Names reach here only after a catalogue lookup; the quoting is belt and braces.
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    return out + "\"";
}

const store::Table& table_named(std::string_view name) {
    const Table* table = store::find_table(name);
    if (table == nullptr) {
        throw ApiError::not_found("PGRST205", "Could not find the table 'public." +
                                                  std::string(name) + "' in the schema cache");
    }
    return *table;
}

// A denial answers 403 for a signed-in user and 401 for anyone else. An own-profile grant returns
// the rule id = user id, which conditions() binds.
RowRule require_access(const auth::AuthContext& who, const store::Table& table,
                       access::Action action, const std::vector<std::string>& columns) {
    access::Decision d = access::check(who, table.name, action, columns);
    if (!d.allowed) {
        std::string message = "permission denied for table " + std::string(table.name);
        if (who.is_user()) throw ApiError::forbidden("42501", message);
        throw ApiError::unauthorized("42501", message);
    }
    if (d.rows == access::Rows::own_profile) return {"id", who.user_id};
    return {};
}

// The object is built before the conditions, so embed aliases and values take the lower numbers
// and top-level filter values follow.
Sql select_sql(const store::Table& table, const Query& query, const auth::AuthContext& who,
               const SelectShape& shape) {
    Builder b(query, who);
    std::string a = b.next_alias();
    std::string joins;
    std::string obj = b.object(table, a, query.select, "", joins);
    std::vector<std::string> where = b.conditions(table, a, query.select, "", shape.filters);
    // Marks the top scope as used even when paging is off, so a top-level order is never reported
    // by check_scopes.
    const Scope* top = b.scope("");
    // Limits the rows to the given primary keys, each bound as its own value.
    if (shape.keys) {
        std::string list;
        for (const auto& k : *shape.keys) list += (list.empty() ? "" : ", ") + b.bind(k);
        where.push_back(a + "." + quote_name(table.primary_key) + " IN (" + list + ")");
    }
    std::string tail = shape.paging ? b.order_and_paging(table, a, top) : "";
    b.check_scopes();
    Sql sql;
    sql.text = "SELECT " + a + "." + quote_name(table.primary_key) + ", " + obj + " FROM " +
               quote_name(table.name) + " AS " + a + joins + where_clause(where) + tail;
    sql.params = std::move(b.params);
    return sql;
}

// No object is built, so embeds matter only through the EXISTS of inner embeds. Filters always
// apply and there is no ordering or paging.
Sql count_sql(const store::Table& table, const Query& query, const auth::AuthContext& who) {
    Builder b(query, who);
    std::string a = b.next_alias();
    std::vector<std::string> where = b.conditions(table, a, query.select, "", true);
    Sql sql;
    sql.text = "SELECT count(*) FROM " + quote_name(table.name) + " AS " + a + where_clause(where);
    sql.params = std::move(b.params);
    return sql;
}

// Calls only filter(), never conditions(), so the auth context goes unused and no access rule is
// added. The quoted table name serves as the alias so the fragment fits an UPDATE or DELETE on
// that table.
Sql where_sql(const store::Table& table, const Query& query) {
    Builder b(query, auth::AuthContext::anonymous());
    std::vector<std::string> where;
    for (const auto& f : query.top().filters) {
        where.push_back(b.filter(table, quote_name(table.name), f));
    }
    Sql sql;
    sql.text = where_clause(where);
    sql.params = std::move(b.params);
    return sql;
}

}  // namespace lunavera::rest
