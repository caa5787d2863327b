/*
 * Answers one table request: GET and HEAD read rows into a JSON array with a Content-Range header,
 * POST inserts or upserts, PATCH updates and DELETE removes. Each write runs inside bounded_write
 * wrapped by with_write_errors. Write handlers refuse unknown or service-filled columns, missing
 * filters, limits and forbidden access before the write starts; value conversion errors arise
 * inside it. Writes collect the primary keys their statements return, and those keys drive the
 * singular check and, when a representation is asked for, which rows are read back in the same
 * write. Statements from select_sql are read with the row key in column 0 and the row's JSON in
 * column 1.
 */
#include "rest/table_handler.hpp"

#include <algorithm>
#include <unordered_map>

#include "rest/answer_bounds.hpp"
#include "rest/query_parser.hpp"
#include "rest/request_options.hpp"
#include "rest/sql_builder.hpp"
#include "rest/values.hpp"
#include "rest/write_errors.hpp"
#include "store/exact_json.hpp"

namespace lunavera::rest {

namespace {

using http::ApiError;
using http::Request;
using http::Response;

// Throws the not-acceptable PGRST116 error unless the count is exactly one; zero rows and, say, 3
// rows both fail, with the details naming the count.
void require_singular(std::size_t rows) {
    if (rows != 1) {
        throw ApiError::not_acceptable("PGRST116",
                                       "Cannot coerce the result to a single JSON object",
                                       "The result contains " + std::to_string(rows) + " rows");
    }
}

// Parallel lists from one select: keys[i] is the primary key of the row whose JSON is json[i].
struct Rows {
    std::vector<std::string> keys;
    std::vector<std::string> json;
};

// Steps the statement to its end, copying column 0 as the key and column 1 as the row JSON.
Rows run_select(store::Connection& connection, const Sql& sql) {
    Rows rows;
    store::Statement statement = connection.prepare(sql.text);
    statement.bind_all(sql.params);
    while (statement.step()) {
        rows.keys.push_back(statement.column_text(0));
        rows.json.push_back(statement.column_text(1));
    }
    return rows;
}

// Steps once and reads column 0 of the first row, so the statement is expected to yield one row
// holding the total.
std::int64_t run_count(store::Connection& connection, const Sql& sql) {
    store::Statement statement = connection.prepare(sql.text);
    statement.bind_all(sql.params);
    statement.step();
    return statement.column_int(0);
}

// Collects column 0 of every result row, which is what a RETURNING of keys or a SELECT of keys
// yields.
std::vector<std::string> run_keys(store::Connection& connection, const Sql& sql) {
    std::vector<std::string> keys;
    store::Statement statement = connection.prepare(sql.text);
    statement.bind_all(sql.params);
    while (statement.step()) keys.push_back(statement.column_text(0));
    return keys;
}

// The rows with these keys, shaped by the select, in the order of `keys`.
std::vector<std::string> representation(store::Connection& connection, const store::Table& table,
                                        const Query& query, const auth::AuthContext& who,
                                        const std::vector<std::string>& keys) {
    // No keys means no statement at all, so a write that touched nothing returns an empty list.
    if (keys.empty()) return {};
    // Any key the select returns no row for is skipped below, so the output can be shorter than
    // keys.
    Rows rows = run_select(connection, select_sql(table, query, who, {false, false, keys}));
    std::unordered_map<std::string, std::string> by_key;
    // Maps each key to its JSON, so the order the select yields rows in does not matter; the
    // output follows keys.
    for (std::size_t i = 0; i < rows.keys.size(); ++i) by_key[rows.keys[i]] = rows.json[i];
    std::vector<std::string> out;
    for (const auto& k : keys) {
        auto it = by_key.find(k);
        if (it != by_key.end()) out.push_back(it->second);
    }
    return out;
}

// Inside the write: a singular request touching other than one row rolls it back; the
// representation is read before the commit.
std::vector<std::string> finish_write(store::Connection& c, const store::Table& table,
                                      const Query& query, const Request& request,
                                      const std::vector<std::string>& keys, bool representing) {
    if (wants_object(request)) require_singular(keys.size());
    return representing ? representation(c, table, query, request.auth, keys)
                        : std::vector<std::string>{};
}

// Joins rows that are already JSON text into an array without parsing them again.
std::string json_array(const std::vector<std::string>& rows) {
    // Reserves both brackets plus each row and one comma per row. For example, rows {"a":1} and
    // {"b":2} reserve 2 + 8 + 8 = 18 for a 17-character result.
    std::size_t size = 2;
    for (const auto& r : rows) size += r.size() + 1;
    std::string out = "[";
    out.reserve(size);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i) out.push_back(',');
        out += rows[i];
    }
    out.push_back(']');
    return out;
}

// Checks the count before rows.front(), so a singular answer never reads an empty list; a singular
// body is the bare object rather than a one-element array.
Response rows_response(int status, const std::vector<std::string>& rows, bool singular) {
    if (singular) require_singular(rows.size());
    return Response::json(status, singular ? rows.front() : json_array(rows));
}

// The rows of a read appended in place as one JSON array. The buffer grows fourfold, so a
// large answer is not copied over and over while it is built.
struct ArrayBody {
    // Starts with the opening bracket; read_rows appends the rows and the closing bracket.
    std::string text = "[";
    // Rows appended so far; decides the comma before each row and feeds the singular check and
    // Content-Range.
    std::size_t rows = 0;
};

void read_rows(store::Connection& connection, const Sql& sql, const AnswerBounds& bounds,
               ArrayBody& out) {
    store::Statement statement = connection.prepare(sql.text);
    statement.bind_all(sql.params);
    // An initial 16 KiB, so small answers need no regrowth.
    out.text.reserve(16 * 1024);
    while (statement.step()) {
        // Only column 1, the row's JSON, is read; the key column is not used here.
        std::string_view row = statement.column_view(1);
        // The 2 covers a comma before this row and the closing bracket, so the limit also counts
        // the final byte.
        std::size_t need = out.text.size() + row.size() + 2;
        // Refuses as soon as the next row would pass max_bytes, stopping mid-read.
        if (need > bounds.max_bytes) throw answer_too_large(bounds);
        if (need > out.text.capacity()) {
            // Quadruples the capacity, but never below need or above max_bytes; std::clamp needs
            // need <= max_bytes, which the check above ensures. For example, capacity 16384, need
            // 20000 and max 50000 reserve 50000.
            out.text.reserve(std::clamp(out.text.capacity() * 4, need, bounds.max_bytes));
        }
        // Post-increment: the first row, with rows still 0, gets no comma.
        if (out.rows++ != 0) out.text.push_back(',');
        out.text.append(row);
    }
    out.text.push_back(']');
}

Response read(store::Store& store, Request& request, const store::Table& table,
              std::int64_t max_rows, const AnswerBounds& bounds) {
    // Whatever limit parsing and apply_range leave in the top scope is capped just below.
    Query query = parse_request_query(request);
    apply_range(request, query);
    auto& limit = query.scopes[""].limit;
    // With no limit the read takes max_rows, and a larger limit is cut. With max_rows 1000, a
    // limit of 5000 reads 1000 and a limit of 20 stays 20.
    limit = std::min(limit.value_or(max_rows), max_rows);
    Preferences prefs = preferences(request);
    bool singular = wants_object(request);
    // HEAD skips the rows unless a single object is asked for; then they must be read to check
    // there is exactly one.
    bool rows_needed = request.method != "HEAD" || singular;
    Sql select = select_sql(table, query, request.auth);
    std::optional<Sql> count;
    // A count runs only when the preferences ask for one; otherwise the total in Content-Range is
    // *.
    if (prefs.count) count = count_sql(table, query, request.auth);
    ArrayBody body;
    std::optional<std::int64_t> total;
    // Rows and count run in one bounded read on the same connection.
    bounded_read(store, bounds, [&](store::Connection& c) {
        if (rows_needed) read_rows(c, select, bounds, body);
        if (count) total = run_count(c, *count);
    });
    if (singular) {
        require_singular(body.rows);
        // Drops the surrounding brackets, leaving the one row's JSON: [{...}] becomes {...}.
        body.text = body.text.substr(1, body.text.size() - 2);
    }
    std::int64_t first = query.top().offset.value_or(0);
    std::string range =
        body.rows == 0 ? "*" : std::to_string(first) + "-" + std::to_string(first + body.rows - 1);
    range += "/" + (total ? std::to_string(*total) : std::string("*"));
    Response response = Response::json(200, std::move(body.text));
    response.set_header("Content-Range", range);
    return response;
}

// Parses with store::parse_json_exactly; any parse error becomes the PGRST102 bad request.
boost::json::value parse_body(const Request& request) {
    boost::system::error_code ec;
    boost::json::value body = store::parse_json_exactly(request.body, ec);
    if (ec) {
        throw ApiError::bad_request("PGRST102", "Empty or invalid json",
                                    "The request body is not valid JSON");
    }
    // A literal beyond a double's range (1e309) reads as infinity; no column may hold one.
    if (!store::all_finite(body)) throw ApiError::value_out_of_range();
    return body;
}

// Writes refuse order, limit and offset on the top scope only; nested scopes are not checked here.
void refuse_limits(const Query& query) {
    const Scope& top = query.top();
    if (top.limit || top.offset || !top.order.empty()) {
        throw ApiError::bad_request("PGRST100", "order, limit and offset apply to reads only");
    }
}

const store::Column& writable_column(const store::Table& table, const std::string& name,
                                     bool inserting) {
    // An unknown column name fails with PGRST204 before any write.
    const store::Column* column = table.column(name);
    if (column == nullptr) {
        throw ApiError::bad_request("PGRST204", "Could not find the '" + name + "' column of '" +
                                                    std::string(table.name) +
                                                    "' in the schema cache");
    }
    // Caller-filled columns are always writable. Service-default columns are writable only on
    // insert, so an update cannot set them, and every other fill is refused.
    bool allowed = column->fill == store::Fill::caller ||
                   (inserting && column->fill == store::Fill::service_default);
    if (!allowed) {
        throw ApiError::bad_request("PGRST204", "The '" + name + "' column of '" +
                                                    std::string(table.name) +
                                                    "' is filled by the service");
    }
    return *column;
}

void require_filter(const Query& query, std::string_view verb) {
    // Only top-scope filters count, so a PATCH or DELETE without one cannot reach every row.
    if (query.top().filters.empty()) {
        throw ApiError::bad_request("21000", std::string(verb) + " requires a WHERE clause",
                                    std::nullopt, "Add a filter that names the rows to change.");
    }
}

Response insert(store::Store& store, Request& request, const store::Table& table,
                const AnswerBounds& bounds) {
    // Limits are refused before the body is parsed, so such a request fails before any body error.
    Query query = parse_request_query(request);
    refuse_limits(query);
    Preferences prefs = preferences(request);
    boost::json::value body = parse_body(request);
    std::vector<const boost::json::object*> objects;
    // Takes an object or an array of objects. An array with any non-object element is refused
    // whole, and an empty array leads to no statements at all.
    if (body.is_object()) {
        objects.push_back(&body.as_object());
    } else if (body.is_array()) {
        for (const auto& v : body.as_array()) {
            if (!v.is_object()) {
                throw ApiError::bad_request("PGRST102", "All object keys must match",
                                            "Every element of the list must be an object");
            }
            objects.push_back(&v.as_object());
        }
    } else {
        throw ApiError::bad_request("PGRST102", "Empty or invalid json",
                                    "Send an object or a list of objects");
    }
    // The named keys: the `columns` list, or every key any row carries, in first-seen order.
    std::vector<std::string> keys;
    // With a columns list, body keys outside it are ignored, and listed keys absent from a row
    // count as missing.
    if (query.columns) {
        keys = *query.columns;
    } else {
        for (const auto* o : objects) {
            for (const auto& kv : *o) {
                std::string k(kv.key());
                if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
            }
        }
    }
    std::vector<const store::Column*> columns;
    // Every named key must be writable on insert; one bad key refuses the whole request.
    for (const auto& k : keys) columns.push_back(&writable_column(table, k, true));

    bool upsert = prefs.merge_duplicates || prefs.ignore_duplicates;
    std::vector<std::string> conflict = query.on_conflict;
    // An upsert without on_conflict targets the primary key.
    if (upsert && conflict.empty()) conflict.push_back(std::string(table.primary_key));
    // Conflict targets must exist but need not be among the written keys.
    for (const auto& c : conflict) {
        if (table.column(c) == nullptr) {
            throw ApiError::bad_request(
                "42703", "column " + std::string(table.name) + "." + c + " does not exist");
        }
    }
    std::vector<std::string> updated;
    // Columns an upsert may overwrite: the written keys minus the conflict targets.
    for (const auto& k : keys) {
        if (std::find(conflict.begin(), conflict.end(), k) == conflict.end()) updated.push_back(k);
    }
    // Inserting needs insert access to every key, and merging also needs update access to the
    // overwritable ones; ignoring duplicates needs no update access.
    require_access(request.auth, table, access::Action::insert, keys);
    if (upsert && prefs.merge_duplicates) {
        require_access(request.auth, table, access::Action::update, updated);
    }
    bool singular = wants_object(request);
    // Shapes the representation before anything is written, so a bad select writes nothing.
    if (prefs.representation) select_sql(table, query, request.auth, {false, false, {}});

    std::vector<std::string> rows = with_write_errors(table, [&] {
        return bounded_write(store, request.auth, bounds, [&](store::Connection& c) {
            std::vector<std::string> written;
            // One INSERT per object with its own parameters, so rows may name different subsets of
            // the keys.
            for (const auto* o : objects) {
                std::string names, values;
                std::vector<store::Value> params;
                for (std::size_t i = 0; i < keys.size(); ++i) {
                    const boost::json::value* v = o->if_contains(keys[i]);
                    // With missing_default an absent key is left out, so the column default
                    // applies; otherwise it is bound as an empty Value.
                    if (v == nullptr && prefs.missing_default) continue;
                    params.push_back(v ? body_value(table, *columns[i], *v) : store::Value{});
                    names += (names.empty() ? "" : ", ") + quote_name(keys[i]);
                    // Placeholders are numbered by parameter count, so skipped keys leave no gap:
                    // writing name and price after skipping id gives ?1 and ?2.
                    values += (values.empty() ? "?" : ", ?") + std::to_string(params.size());
                }
                std::string sql = "INSERT INTO " + quote_name(table.name);
                // A row with no bound columns becomes DEFAULT VALUES and gets no ON CONFLICT
                // clause.
                sql +=
                    names.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + values + ")";
                if (upsert && !names.empty()) {
                    std::string targets, sets;
                    for (const auto& k : conflict) {
                        targets += (targets.empty() ? "" : ", ") + quote_name(k);
                    }
                    for (const auto& k : updated) {
                        // Under missing_default an absent key is not overwritten, so the stored
                        // value survives a conflict.
                        if (prefs.missing_default && !o->contains(k)) continue;
                        sets += (sets.empty() ? "" : ", ") + quote_name(k) + " = excluded." +
                                quote_name(k);
                    }
                    sql += " ON CONFLICT (" + targets + ")";
                    // With ignore_duplicates, or nothing left to set (for example when every key
                    // is a conflict target), the conflict does nothing. RETURNING then yields no
                    // key, so that row is missing from written.
                    sql += prefs.ignore_duplicates || sets.empty() ? " DO NOTHING"
                                                                   : " DO UPDATE SET " + sets;
                }
                // For keys id and name with conflict id this builds INSERT INTO t (id, name)
                // VALUES (?1, ?2) ON CONFLICT (id) DO UPDATE SET name = excluded.name RETURNING
                // id, each name passed through quote_name.
                sql += " RETURNING " + quote_name(table.primary_key);
                auto got = run_keys(c, {sql, params});
                written.insert(written.end(), got.begin(), got.end());
            }
            // The singular check sees the keys from every object, so a singular insert of two
            // objects fails inside the write.
            return finish_write(c, table, query, request, written, prefs.representation);
        });
    });
    // Without a representation the created rows are not read, and the answer is an empty 201.
    if (!prefs.representation) return Response::empty(201);
    return rows_response(201, rows, singular);
}

Response update(store::Store& store, Request& request, const store::Table& table,
                const AnswerBounds& bounds) {
    Query query = parse_request_query(request);
    refuse_limits(query);
    require_filter(query, "UPDATE");
    Preferences prefs = preferences(request);
    boost::json::value body = parse_body(request);
    // An update takes exactly one object; arrays and scalars are refused.
    if (!body.is_object()) {
        throw ApiError::bad_request("PGRST102", "Empty or invalid json",
                                    "An update takes one object of column values");
    }
    const auto& values = body.as_object();
    std::vector<std::string> keys;
    std::vector<const store::Column*> columns;
    // Keys keep the body's order, and because inserting is false, service-default columns are
    // refused.
    for (const auto& kv : values) {
        keys.emplace_back(kv.key());
        columns.push_back(&writable_column(table, keys.back(), false));
    }
    require_access(request.auth, table, access::Action::update, keys);
    // The filter SQL is built once and copied inside the write, where the copy's text and params
    // are extended.
    Sql where = where_sql(table, query);
    bool singular = wants_object(request);
    if (prefs.representation) select_sql(table, query, request.auth, {false, false, {}});

    std::vector<std::string> rows = with_write_errors(table, [&] {
        return bounded_write(store, request.auth, bounds, [&](store::Connection& c) {
            Sql sql = where;
            std::string sets;
            for (std::size_t i = 0; i < keys.size(); ++i) {
                // Set values follow the filter's parameters and are numbered on from them: a
                // filter with two params makes the first set ?3.
                sql.params.push_back(body_value(table, *columns[i], values.at(keys[i])));
                sets += (sets.empty() ? "" : ", ") + quote_name(keys[i]) + " = ?" +
                        std::to_string(sql.params.size());
            }
            std::vector<std::string> touched;
            // An empty object changes nothing but still selects the matching keys, so the singular
            // check and the representation behave as for a real update.
            if (sets.empty()) {
                touched = run_keys(c, {"SELECT " + quote_name(table.primary_key) + " FROM " +
                                           quote_name(table.name) + sql.text,
                                       sql.params});
            } else {
                // The filter clause in sql.text follows the SET list directly, and RETURNING
                // collects the keys of the changed rows.
                sql.text = "UPDATE " + quote_name(table.name) + " SET " + sets + sql.text +
                           " RETURNING " + quote_name(table.primary_key);
                touched = run_keys(c, sql);
            }
            return finish_write(c, table, query, request, touched, prefs.representation);
        });
    });
    // 204 without a representation, 200 with the changed rows.
    if (!prefs.representation) return Response::empty(204);
    return rows_response(200, rows, singular);
}

Response remove(store::Store& store, Request& request, const store::Table& table,
                const AnswerBounds& bounds) {
    Query query = parse_request_query(request);
    refuse_limits(query);
    require_filter(query, "DELETE");
    Preferences prefs = preferences(request);
    // Delete access is checked for the table as a whole, with no column list.
    require_access(request.auth, table, access::Action::remove);
    Sql where = where_sql(table, query);
    std::optional<Sql> before;
    // Built before the write, so a bad select fails before anything is deleted.
    if (prefs.representation) before = select_sql(table, query, request.auth, {true, false, {}});
    bool singular = wants_object(request);

    std::vector<std::string> rows = with_write_errors(table, [&] {
        return bounded_write(store, request.auth, bounds, [&](store::Connection& c) {
            // A deleted row's representation is read before it goes.
            Rows shown;
            if (before) shown = run_select(c, *before);
            Sql sql = where;
            sql.text = "DELETE FROM " + quote_name(table.name) + sql.text + " RETURNING " +
                       quote_name(table.primary_key);
            // RETURNING reports the keys of the rows actually deleted.
            std::vector<std::string> gone = run_keys(c, sql);
            // Counts deleted rows and throws inside the write, as finish_write does, so a singular
            // delete matching two rows fails there.
            if (singular) require_singular(gone.size());
            std::vector<std::string> out;
            // Keeps, in the select's order, the shown rows that were deleted; each lookup is a
            // linear search of gone.
            for (std::size_t i = 0; i < shown.keys.size(); ++i) {
                if (std::find(gone.begin(), gone.end(), shown.keys[i]) != gone.end()) {
                    out.push_back(shown.json[i]);
                }
            }
            return out;
        });
    });
    if (!prefs.representation) return Response::empty(204);
    return rows_response(200, rows, singular);
}

}  // namespace

http::Response handle_table_request(store::Store& store, http::Request& request,
                                    std::int64_t max_rows, const AnswerBounds& bounds) {
    // Resolves the table from the route parameter before dispatching on the method.
    const store::Table& table = table_named(request.param("table"));
    if (request.method == "GET" || request.method == "HEAD") {
        return read(store, request, table, max_rows, bounds);
    }
    if (request.method == "POST") return insert(store, request, table, bounds);
    if (request.method == "PATCH") return update(store, request, table, bounds);
    if (request.method == "DELETE") return remove(store, request, table, bounds);
    // Any other method is refused with method_not_allowed.
    throw ApiError::method_not_allowed("Unsupported HTTP method: " + request.method);
}

}  // namespace lunavera::rest
