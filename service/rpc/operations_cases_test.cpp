// The shared case table of the operations, run through the service's router with real
// tokens, on a fresh database per case. The same table runs against the hosted functions.
// Fixtures are written straight into the store: orders and items are not insertable through
// the REST surface by any role.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app.hpp"
#include "auth/accounts.hpp"
#include "store/catalogue.hpp"
#include "store/row_json.hpp"

namespace lunavera::rpc {
namespace {

namespace json = boost::json;
namespace fs = std::filesystem;

// Three parent_path steps climb from the path that __FILE__ names, through rpc and service, to the
// folder holding tests/cases/operations.json. A file that cannot be opened gives empty text, and
// json::parse throws on that.
json::value load_cases() {
    const auto file = fs::path(__FILE__).parent_path().parent_path().parent_path() / "tests" /
                      "cases" / "operations.json";
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return json::parse(text);
}

// mkdtemp replaces the six trailing X characters in place and creates the directory, so the
// pattern string itself becomes the returned path. A failure throws before any case runs.
fs::path make_temp_dir(const char* stem) {
    std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    return pattern;
}

// The id comes from the password grant's user.id, and the token is the access token that send puts
// after "Bearer ".
struct Account {
    std::string id;
    std::string token;
};

// One data folder holding the accounts and their sessions; each case starts from a copy.
struct Template {
    explicit Template(const json::value& cases) : dir(make_temp_dir("operation-cases")) {
        Settings settings;
        settings.data_dir = dir / "data";
        App app(std::move(settings));
        for (const auto& role : cases.at("users").as_array()) {
            std::string name(role.as_string());
            std::string email = name + "@cases.test";
            std::string password = name + "-password-1";
            auth::create_account(app.store, {email, password, name, "Case " + name});
            auto grant = app.auth.password_grant(email, password);
            accounts[name] = {std::string(grant.at("user").at("id").as_string()),
                              std::string(grant.at("access_token").as_string())};
        }
        anon_key = app.auth.anon_key();
    }
    // Copies are deleted because the destructor removes dir, and a copy would remove the same
    // folder a second time.
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;
    ~Template() { fs::remove_all(dir); }

    fs::path dir;
    std::map<std::string, Account> accounts;
    std::string anon_key;
};

// The function-local static builds the template once, from the cases given on the first call;
// later arguments are ignored.
const Template& shared_template(const json::value& cases) {
    static const Template t(cases);
    return t;
}

// Each case gets its own copy of the template's data folder and a fresh App on it, so writes made
// in one case never reach another. The admin context is built by hand for fixture inserts, and
// cases.users must include "admin", or accounts.at throws here.
struct CaseRun {
    explicit CaseRun(const Template& t) : accounts(t.accounts), anon_key(t.anon_key) {
        dir = make_temp_dir("operation-case");
        fs::copy(t.dir / "data", dir / "data", fs::copy_options::recursive);
        Settings settings;
        settings.data_dir = dir / "data";
        app.emplace(std::move(settings));
        router = build_router(*app);
        admin.kind = auth::Principal::user;
        admin.role = auth::StaffRole::admin;
        admin.user_id = accounts.at("admin").id;
    }
    ~CaseRun() {
        // The App is destroyed before its data folder is removed.
        app.reset();
        fs::remove_all(dir);
    }

    // {"$ref"}, {"$user"}, {"$fmt"} and {"$item_ids"} resolved; {"$any"} kept for matching.
    json::value resolve(const json::value& v) {
        // Arrays and objects are walked recursively. Only a one-key object whose key is one of the
        // $ forms is replaced, so with refs {"o1": "abc"}, {"$fmt": "order {o1}"} becomes "order
        // abc". An unknown ref or user name throws std::out_of_range.
        if (v.is_array()) {
            json::array out;
            for (const auto& e : v.as_array()) out.push_back(resolve(e));
            return out;
        }
        if (!v.is_object()) return v;
        const auto& o = v.as_object();
        if (o.size() == 1) {
            if (auto* r = o.if_contains("$ref"))
                return json::string(refs.at(std::string(r->as_string())));
            if (auto* u = o.if_contains("$user")) {
                return json::string(accounts.at(std::string(u->as_string())).id);
            }
            if (auto* f = o.if_contains("$fmt")) {
                std::string text(f->as_string());
                for (const auto& [name, id] : refs) {
                    const std::string key = "{" + name + "}";
                    // Every occurrence of the placeholder is replaced, and a placeholder naming no
                    // ref is left as plain text.
                    for (auto p = text.find(key); p != std::string::npos; p = text.find(key)) {
                        text.replace(p, key.size(), id);
                    }
                }
                return json::string(text);
            }
            if (auto* i = o.if_contains("$item_ids"))
                return item_ids(refs.at(std::string(i->as_string())));
            // $any is returned untouched so that same() can match it against any actual value.
            if (o.contains("$any")) return v;
        }
        json::object out;
        for (const auto& [k, e] : o) out[k] = resolve(e);
        return out;
    }

    // created_at, then id as a tie-break, gives items made in the same instant one fixed order.
    json::array item_ids(const std::string& order_id) {
        return app->store.read([&](store::Connection& c) {
            json::array ids;
            auto s =
                c.prepare("SELECT id FROM order_items WHERE order_id = ? ORDER BY created_at, id");
            s.bind(1, order_id);
            while (s.step()) ids.push_back(json::string(s.column_text(0)));
            return ids;
        });
    }

    // The fixture maps each table name to an array of rows, and each row becomes one INSERT of
    // only the listed columns, so the other columns take their defaults. Tables and rows go in the
    // order given, so a later row can $ref an earlier row's id. A failed ASSERT returns from
    // insert only, and the test goes on marked as failed.
    void insert(const json::object& fixture) {
        for (const auto& [table_name, rows] : fixture) {
            const auto* table = store::find_table(table_name);
            ASSERT_NE(table, nullptr) << table_name;
            for (const auto& row_value : rows.as_array()) {
                const auto& row = row_value.as_object();
                std::string columns, marks;
                std::vector<store::Value> values;
                for (const auto& [column, value] : row) {
                    // "$id" is not a column; it names the returned id in refs.
                    if (column == "$id") continue;
                    // Table and column names are checked against the catalogue before they are
                    // pasted into the SQL text.
                    ASSERT_NE(table->column(column), nullptr) << table_name << "." << column;
                    // The comma operator appends both separators together.
                    if (!columns.empty()) columns += ", ", marks += ", ";
                    columns += column;
                    marks += "?";
                    values.push_back(store::bound_value(resolve(value)));
                }
                const std::string sql = "INSERT INTO " + std::string(table_name) + " (" + columns +
                                        ") VALUES (" + marks + ") RETURNING id";
                // RETURNING id yields the generated id, which is read from the one stepped row
                // before the statement is reset.
                auto id = app->store.write(admin, [&](store::Connection& c) {
                    auto s = c.prepare(sql);
                    s.bind_all(values);
                    s.step();
                    std::string made = s.column_text(0);
                    s.reset();
                    return made;
                });
                if (auto* name = row.if_contains("$id")) refs[std::string(name->as_string())] = id;
            }
        }
    }

    // The apikey header always carries the anon key. The authorization header carries the named
    // account's token, or the anon key itself when as is "anon". An unknown name throws.
    http::Response send(const std::string& as, const std::string& method, const std::string& path,
                        const std::string& query, const std::string& body) {
        http::Request request;
        request.method = method;
        request.path = path;
        request.query = query;
        request.target = query.empty() ? path : path + "?" + query;
        const std::string token = as == "anon" ? anon_key : accounts.at(as).token;
        request.headers = {{"apikey", anon_key},
                           {"authorization", "Bearer " + token},
                           {"content-type", "application/json"}};
        request.body = body;
        return router.dispatch(request);
    }

    http::Response call(const std::string& as, const std::string& fn, const json::value& params) {
        // Parameters are resolved first, so $ref and $user values reach the operation as real ids.
        return send(as, "POST", "/rest/v1/rpc/" + fn, "", json::serialize(resolve(params)));
    }

    // A direct table write: insert of `values`, or update to them / delete of the rows whose
    // columns equal `match`.
    http::Response write(const std::string& as, const json::object& step) {
        // "insert" maps to POST, "update" to PATCH, and any other verb to DELETE. A match such as
        // {"id": {"$ref": "o1"}}, with o1 bound to abc, becomes the filter id=eq.abc, and several
        // columns are joined with &. Each resolved match value must be a string, or as_string
        // throws.
        const std::string verb(step.at("rest").as_string());
        std::string query;
        if (auto* match = step.if_contains("match")) {
            const json::value resolved = resolve(*match);
            for (const auto& [column, value] : resolved.as_object()) {
                if (!query.empty()) query += "&";
                query += std::string(column) + "=eq." + std::string(value.as_string());
            }
        }
        const auto* values = step.if_contains("values");
        const char* method = verb == "insert" ? "POST" : verb == "update" ? "PATCH" : "DELETE";
        return send(as, method, "/rest/v1/" + std::string(step.at("table").as_string()), query,
                    values ? json::serialize(resolve(*values)) : "");
    }

    // The stored values themselves, so that an amount off in its last digit shows.
    std::vector<json::object> rows(const std::string& table_name) {
        // Rows come back in no stated order, so the final comparison is order-free.
        const auto* table = store::find_table(table_name);
        return app->store.read([&](store::Connection& c) {
            std::vector<json::object> out;
            auto s = c.prepare("SELECT * FROM " + table_name);
            while (s.step()) out.push_back(store::stored_row(*table, s));
            return out;
        });
    }

    fs::path dir;
    std::map<std::string, Account> accounts;
    std::string anon_key;
    std::optional<App> app;
    http::Router router;
    auth::AuthContext admin;
    // Names from the fixtures' $id and the calls' bind, mapped to ids.
    std::map<std::string, std::string> refs;
};

// Numbers are compared as doubles, so 10 matches 10.0. Objects need the same key count and every
// expected key to match. Arrays match element by element in order. Anything else needs exact
// equality.
bool same(const json::value& expected, const json::value& actual) {
    if (expected.is_object() && expected.as_object().contains("$any")) return true;
    if (expected.is_number() && actual.is_number()) {
        return expected.to_number<double>() == actual.to_number<double>();
    }
    if (expected.is_object() && actual.is_object()) {
        const auto &e = expected.as_object(), &a = actual.as_object();
        if (e.size() != a.size()) return false;
        for (const auto& [k, v] : e) {
            if (!a.contains(k) || !same(v, a.at(k))) return false;
        }
        return true;
    }
    if (expected.is_array() && actual.is_array()) {
        const auto &e = expected.as_array(), &a = actual.as_array();
        if (e.size() != a.size()) return false;
        for (std::size_t i = 0; i < e.size(); ++i) {
            if (!same(e[i], a[i])) return false;
        }
        return true;
    }
    return expected == actual;
}

// Only the expected keys are checked, so actual columns left out of a case, such as timestamps,
// never fail a match.
bool row_matches(const json::object& expected, const json::object& actual) {
    for (const auto& [k, v] : expected) {
        if (!actual.contains(k) || !same(v, actual.at(k))) return false;
    }
    return true;
}

// Whether every expected row takes a distinct actual row (the counts being equal).
bool multiset_matches(const std::vector<json::object>& expected,
                      const std::vector<json::object>& actual, std::size_t i,
                      std::vector<bool>& used) {
    // This backtracks. Take expected A={x:1} and B={x:1,y:2}, with actual P={x:1,y:2} and
    // Q={x:1,y:3}. A first takes P, then B fails on Q. A is undone and takes Q, and then B takes
    // P.
    if (i == expected.size()) return true;
    for (std::size_t j = 0; j < actual.size(); ++j) {
        if (used[j] || !row_matches(expected[i], actual[j])) continue;
        used[j] = true;
        if (multiset_matches(expected, actual, i + 1, used)) return true;
        used[j] = false;
    }
    return false;
}

std::string dump(const std::vector<json::object>& rows) {
    std::string out;
    // One serialized row per line, used both for the before-and-after check and for failure
    // messages.
    for (const auto& r : rows) out += json::serialize(r) + "\n";
    return out;
}

// The parameter is a case's index in the cases array.
class OperationCases : public ::testing::TestWithParam<std::size_t> {
  public:
    // INSTANTIATE_TEST_SUITE_P calls this during static initialization to count the cases, so the
    // file is read before any test runs.
    static const json::value& cases() {
        static const json::value loaded = load_cases();
        return loaded;
    }
};

TEST_P(OperationCases, LeaveTheExpectedRows) {
    const auto& all = cases();
    const auto& c = all.at("cases").as_array().at(GetParam()).as_object();
    SCOPED_TRACE(std::string(c.at("name").as_string()));
    CaseRun run(shared_template(all));
    run.insert(all.at("base_fixture").as_object());
    run.insert(c.at("fixture").as_object());
    const auto& refusals = all.at("refusals").as_object();
    int index = 0;
    for (const auto& call_value : c.at("calls").as_array()) {
        const auto& call = call_value.as_object();
        SCOPED_TRACE("call " + std::to_string(index++));
        if (call.contains("rest")) {
            const std::string table(call.at("table").as_string());
            // Direct table writes are expected to be refused. The rows are snapshotted first, a
            // status of 400 or more must carry code 42501, and in every case the table must be
            // unchanged afterwards.
            const auto before = dump(run.rows(table));
            auto response = run.write(std::string(call.at("as").as_string()), call);
            if (response.status >= 400) {
                EXPECT_EQ(json::parse(response.body).at("code"), "42501") << response.body;
            }
            EXPECT_EQ(dump(run.rows(table)), before) << "a refused write changed rows";
            continue;
        }
        auto response = run.call(std::string(call.at("as").as_string()),
                                 std::string(call.at("fn").as_string()), call.at("params"));
        if (auto* error = call.if_contains("error")) {
            // The error names a key in the shared refusals table, which gives the expected status,
            // code and message.
            const auto& expected = refusals.at(error->as_string()).as_object();
            EXPECT_EQ(response.status, expected.at("status").as_int64()) << response.body;
            auto body = json::parse(response.body).as_object();
            EXPECT_EQ(body.at("code"), expected.at("code"));
            EXPECT_EQ(body.at("message"), expected.at("message"));
            continue;
        }
        // The test stops here, because later calls may depend on this call's answer or its bind.
        ASSERT_EQ(response.status, 200) << response.body;
        auto answer = json::parse(response.body);
        if (auto* bind = call.if_contains("bind")) {
            // bind requires the answer to be a JSON string, or as_string throws.
            run.refs[std::string(bind->as_string())] = std::string(answer.as_string());
        }
        if (auto* expected = call.if_contains("answer")) {
            EXPECT_TRUE(same(run.resolve(*expected), answer)) << response.body;
        }
    }
    // Only the tables listed under expect are checked.
    for (const auto& [table, expected_rows] : c.at("expect").as_object()) {
        std::vector<json::object> expected;
        for (const auto& r : expected_rows.as_array())
            expected.push_back(run.resolve(r).as_object());
        auto actual = run.rows(std::string(table));
        std::vector<bool> used(actual.size(), false);
        // The size check comes first, because multiset_matches only gives each expected row a
        // distinct actual row, and extra actual rows would pass it.
        EXPECT_TRUE(expected.size() == actual.size() && multiset_matches(expected, actual, 0, used))
            << table << "\nexpected:\n"
            << dump(expected) << "actual:\n"
            << dump(actual);
    }
}

// One test per case index, from 0 up to the number of cases minus one.
INSTANTIATE_TEST_SUITE_P(
    Table, OperationCases,
    ::testing::Range<std::size_t>(0, OperationCases::cases().at("cases").as_array().size()));

}  // namespace
}  // namespace lunavera::rpc
