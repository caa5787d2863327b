// send_order and close_order under concurrent clients, three ways in one run:
//   - the local service over HTTP, as the interface calls it (rpc() with a bearer token);
//   - the same operations on the local store in-process (no HTTP), to show the transport's share;
//   - the migration's PostgreSQL functions through libpq, one transaction per call as the API
//     runs them (role and claims set, call, commit).
//   lunavera_bench_operations [--clients N] [--sends N] [--closes N] [--pg CONNINFO]

#include <libpq-fe.h>

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/json.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "../common/bench_service.hpp"
#include "http/server.hpp"
#include "rpc/operations.hpp"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
namespace json = boost::json;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// Defaults for the command line; sends and closes count per client, and an empty pg skips the
// PostgreSQL round.
struct Options {
    int clients = 8;
    int sends = 200;   // per client
    int closes = 100;  // per client
    std::string pg;
};

// Reads flags in key-value pairs and skips unknown keys with their value. A trailing key with no
// value is ignored. atoi gives 0 for non-numbers, which the max clamps to 1, so "--clients abc"
// means one client.
Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string_view key = argv[i];
        if (key == "--clients") o.clients = std::max(1, std::atoi(argv[i + 1]));
        if (key == "--sends") o.sends = std::max(1, std::atoi(argv[i + 1]));
        if (key == "--closes") o.closes = std::max(1, std::atoi(argv[i + 1]));
        if (key == "--pg") o.pg = argv[i + 1];
    }
    return o;
}

struct Figures {
    // Latencies are in milliseconds; per_second is calls over the wall time of the whole measure
    // call.
    double p50_ms = 0;
    double p99_ms = 0;
    double per_second = 0;
};

// Runs `calls` calls on each of `clients` threads at once; call(client, i) makes one.
Figures measure(int clients, int calls, const std::function<void(int, int)>& call) {
    // One vector per client, so each thread appends to its own without locking; they are merged
    // only after every join.
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    std::vector<std::thread> threads;
    // Taken before the threads are created, so thread start-up counts toward the elapsed seconds.
    const auto start = Clock::now();
    for (int c = 0; c < clients; ++c) {
        // c is captured by value because the loop variable changes; the rest are references that
        // live until the joins below.
        threads.emplace_back([&, c] {
            auto& mine = latencies[static_cast<std::size_t>(c)];
            for (int i = 0; i < calls; ++i) {
                const auto t = Clock::now();
                call(c, i);
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
            }
        });
    }
    for (auto& t : threads) t.join();
    // Throughput is all calls over wall time. For example, 8 clients times 200 sends is 1,600
    // calls; in 2 seconds that is 800 calls/s.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    auto at = [&](double p) {
        // The index is truncated. With 1,600 samples, p99 gives 0.99 × 1,599 = 1,583.01, so index
        // 1,583, and p50 gives 799.5, so index 799.
        return all[static_cast<std::size_t>(p * static_cast<double>(all.size() - 1))];
    };
    return {at(0.50), at(0.99), static_cast<double>(all.size()) / seconds};
}

// Two lines: the tracked product, quantity 2 at 80, and the untracked one, quantity 1 at 50. The
// ids are spliced into the JSON text as they are.
std::string items_json(const std::string& tracked, const std::string& untracked) {
    return R"([{"product_id":")" + tracked + R"(","quantity":2,"unit_price":80,"notes":""},)" +
           R"({"product_id":")" + untracked + R"(","quantity":1,"unit_price":50,"notes":""}])";
}

// The two payments sum to 207.9, which is the 210 of items_json less 10% (189) and then plus 10%.
std::string close_params(const std::string& order, const json::array& items) {
    json::object p{
        {"p_order_id", order},
        {"p_discount_percent", 10},
        {"p_service_charge_percent", 10},
        {"p_payments", json::array{json::object{{"method", "Cash"}, {"amount", 100}},
                                   json::object{{"method", "CreditCard"}, {"amount", 107.9}}}},
        {"p_item_ids", items}};
    return json::serialize(p);
}

// The venue of one backend: one table per sending client, one open order per closing slot.
struct Venue {
    // One table per client, and every send from client c goes to that same table.
    std::vector<std::string> send_tables;
    // bills[c][i] pairs an id with that order's item ids. While the venue is being built, the
    // first member holds a table id, which is later replaced by the order opened on it.
    std::vector<std::vector<std::pair<std::string, json::array>>> bills;  // [client][i]
    // Product ids shared by every line that make_venue and items_json build.
    std::string tracked, untracked;
};

// ---- local service -----------------------------------------------------------------------

class HttpClient {
  public:
    // Each client owns its own io_context and one loopback connection. no_delay sends each small
    // request without waiting to coalesce it.
    HttpClient(unsigned short port, std::string token) : stream_(ioc_), token_(std::move(token)) {
        stream_.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
        stream_.socket().set_option(tcp::no_delay(true));
    }
    // One synchronous write and read on the kept-alive connection. A status other than 200 throws
    // with the status and the body.
    std::string post(const std::string& target, std::string body) {
        bhttp::request<bhttp::string_body> req(bhttp::verb::post, target, 11);
        req.set(bhttp::field::host, "127.0.0.1");
        // The token goes both as the bearer and as the apikey header.
        req.set(bhttp::field::authorization, "Bearer " + token_);
        req.set("apikey", token_);
        req.set(bhttp::field::content_type, "application/json");
        req.keep_alive(true);
        req.body() = std::move(body);
        // Sets Content-Length from the body.
        req.prepare_payload();
        bhttp::write(stream_, req);
        bhttp::response<bhttp::string_body> res;
        // The buffer is a member, so any bytes read past this response remain for the next read.
        bhttp::read(stream_, buffer_, res);
        if (res.result_int() != 200)
            throw std::runtime_error("HTTP " + std::to_string(res.result_int()) + ": " +
                                     res.body());
        return res.body();
    }

  private:
    // Declared before stream_ because stream_ is constructed from it, and members are initialized
    // in declaration order.
    net::io_context ioc_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::string token_;
};

struct LocalResult {
    Figures send_http, close_http, send_store, close_store;
};

LocalResult bench_local(const Options& o) {
    lunavera::bench::BenchService service;
    lunavera::App& app = service.app;
    const std::string& token = service.token;
    const lunavera::auth::AuthContext& who = service.admin;

    // Two venues: one for the HTTP round, one for the in-process round.
    auto make_venue = [&](const std::string& tag) {
        Venue v;
        // All the setup rows for one venue are inserted inside a single store.write call as the
        // administrator.
        app.store.write(who, [&](lunavera::store::Connection& c) {
            // Prepares, steps once and returns the first column of the first row, which is the
            // RETURNING id.
            auto one = [&](const std::string& sql) {
                auto s = c.prepare(sql);
                s.step();
                std::string id = s.column_text(0);
                s.reset();
                return id;
            };
            const auto area =
                one("INSERT INTO areas (name, type, sort_order) VALUES ('A', 'Restaurant', 1) "
                    "RETURNING id");
            const auto category =
                one("INSERT INTO categories (name, type, sort_order) VALUES ('G', 'General', 1) "
                    "RETURNING id");
            v.tracked =
                one("INSERT INTO products (category_id, name, description, price, tax_rate, "
                    "department, track_stock, current_stock, unit) VALUES ('" +
                    category + "', 'Bira', '', 80, 20, 'Bar', 1, 1e9, 'Adet') RETURNING id");
            v.untracked =
                one("INSERT INTO products (category_id, name, description, price, tax_rate, "
                    "department, track_stock, current_stock, unit) VALUES ('" +
                    category + "', 'Kebap', '', 50, 10, 'Kitchen', 0, 0, 'Adet') RETURNING id");
            // One send table per client plus one bill per close per client. For example, 8 × (1 +
            // 100) = 808 tables: 8 for sends and 800 for bills.
            const int tables = o.clients * (1 + o.closes);
            v.bills.resize(static_cast<std::size_t>(o.clients));
            for (int i = 0; i < tables; ++i) {
                auto id = one(
                    "INSERT INTO tables (area_id, name, capacity, type, status) VALUES ('" + area +
                    "', '" + tag + std::to_string(i) + "', 4, 'Table', 'Empty') RETURNING id");
                if (i < o.clients) {
                    v.send_tables.push_back(id);
                } else {
                    // Handed out round-robin: with 8 clients, table 8 goes to client 0, table 9 to
                    // client 1, and so on, so each client gets exactly `closes` bills.
                    v.bills[static_cast<std::size_t>((i - o.clients) % o.clients)].push_back(
                        {id, {}});
                }
            }
        });
        // Open a bill on every closing table (not measured).
        for (auto& client_bills : v.bills) {
            for (auto& [table, items] : client_bills) {
                lunavera::rpc::SendOrderRequest r;
                r.table_id = table;
                r.lines = {{v.tracked, 2, 80, ""}, {v.untracked, 1, 50, ""}};
                // Bills for both venues, the HTTP one included, are opened in-process and untimed.
                const auto order = lunavera::rpc::send_order(app.store, who, r);
                app.store.read([&](lunavera::store::Connection& c) {
                    auto s = c.prepare(
                        "SELECT id FROM order_items WHERE order_id = ? ORDER BY created_at");
                    s.bind(1, order);
                    while (s.step()) items.push_back(json::string(s.column_text(0)));
                });
                table = order;  // the slot now names the order to close
            }
        }
        return v;
    };
    // The tags keep the two venues' table names apart (H0…, P0…).
    Venue over_http = make_venue("H");
    Venue in_process = make_venue("P");

    const auto router = lunavera::build_router(app);
    lunavera::http::ServerOptions server_options;
    // Port 0 lets the system choose a free port; server.port() reports it to the clients.
    server_options.port = 0;
    lunavera::http::Server server(router, server_options);
    server.listen();
    std::thread serving([&] { server.run(); });

    LocalResult r;
    {
        std::vector<std::unique_ptr<HttpClient>> clients;
        for (int c = 0; c < o.clients; ++c)
            clients.push_back(std::make_unique<HttpClient>(server.port(), token));
        const auto items = items_json(over_http.tracked, over_http.untracked);
        // Each client always posts to its own table; the call index is unused for sends.
        r.send_http = measure(o.clients, o.sends, [&](int c, int) {
            const auto& table = over_http.send_tables[static_cast<std::size_t>(c)];
            clients[static_cast<std::size_t>(c)]->post(
                "/rest/v1/rpc/send_order",
                R"({"p_table_id":")" + table +
                    R"(","p_source":"desktop","p_customer_id":null,"p_items":)" + items + "}");
        });
        // Call i closes bill i, so each open order is closed exactly once.
        r.close_http = measure(o.clients, o.closes, [&](int c, int i) {
            const auto& [order, ids] =
                over_http.bills[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)];
            clients[static_cast<std::size_t>(c)]->post("/rest/v1/rpc/close_order",
                                                       close_params(order, ids));
        });
    }
    server.stop();
    serving.join();

    // Runs after the server has stopped, against the same store with the same kind of request.
    r.send_store = measure(o.clients, o.sends, [&](int c, int) {
        lunavera::rpc::SendOrderRequest req;
        req.table_id = in_process.send_tables[static_cast<std::size_t>(c)];
        req.lines = {{in_process.tracked, 2, 80, ""}, {in_process.untracked, 1, 50, ""}};
        lunavera::rpc::send_order(app.store, who, req);
    });
    r.close_store = measure(o.clients, o.closes, [&](int c, int i) {
        const auto& [order, ids] =
            in_process.bills[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)];
        // Goes through read_close_order with the same JSON the HTTP route receives, so parsing is
        // counted in both rounds.
        lunavera::rpc::close_order(app.store, who,
                                   lunavera::rpc::read_close_order(close_params(order, ids)));
    });
    return r;
}

// ---- PostgreSQL --------------------------------------------------------------------------

class Pg {
  public:
    // Opens one libpq connection and throws libpq's error text if it is not usable.
    explicit Pg(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) {
        if (PQstatus(conn_) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn_));
    }
    // Not copyable, since the destructor finishes conn_ and a copy would finish it twice.
    Pg(const Pg&) = delete;
    Pg& operator=(const Pg&) = delete;
    ~Pg() { PQfinish(conn_); }

    // Parameters go as text, and nullopt becomes SQL NULL. Returns the first column of every row;
    // a plain command returns an empty vector.
    std::vector<std::string> exec(const std::string& sql,
                                  const std::vector<std::optional<std::string>>& params = {}) {
        std::vector<const char*> values;
        for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
        // Null types let the server infer them; null lengths and formats, with result format 0,
        // mean text both ways.
        PGresult* res = PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                     values.data(), nullptr, nullptr, 0);
        const auto status = PQresultStatus(res);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            std::string message = PQresultErrorMessage(res);
            PQclear(res);
            throw std::runtime_error(message);
        }
        std::vector<std::string> column;
        for (int i = 0; i < PQntuples(res); ++i) column.emplace_back(PQgetvalue(res, i, 0));
        PQclear(res);
        return column;
    }

    // One call as the API makes it: a transaction with the caller's role and claims.
    std::string call(const std::string& claims, const std::string& sql,
                     const std::vector<std::optional<std::string>>& params) {
        exec("begin");
        // The third argument true makes both settings local to the transaction, so commit clears
        // the role and claims before the next call.
        exec(
            "select set_config('role', 'authenticated', true), set_config('request.jwt.claims', "
            "$1, true)",
            {claims});
        auto answer = exec(sql, params);
        exec("commit");
        // Returns the first row's value, or an empty string when the statement returns no rows.
        return answer.empty() ? std::string() : answer.front();
    }

  private:
    PGconn* conn_;
};

struct PgResult {
    Figures send, close;
};

PgResult bench_pg(const Options& o) {
    // The owner connection does all setup without claims and creates the benchmark user and its
    // admin profile first.
    Pg owner(o.pg);
    const std::string user = "00000000-0000-4000-8000-0000000000be";
    owner.exec("insert into auth.users (id, email) values ($1, 'bench@example.invalid')", {user});
    owner.exec(
        "insert into public.profiles (id, full_name, role, role_id) values ($1, 'Bench', 'admin', "
        "(select id from public.roles where name = 'admin'))",
        {user});
    // The claims name that user as subject, so each call runs as the benchmark administrator.
    const std::string claims = R"({"sub":")" + user + R"(","role":"authenticated"})";
    Venue v;
    const auto area = owner
                          .exec(
                              "insert into public.areas (name, type, sort_order) values ('A', "
                              "'Restaurant', 1) returning id")
                          .front();
    const auto category = owner
                              .exec(
                                  "insert into public.categories (name, type, sort_order) values "
                                  "('G', 'General', 1) returning id")
                              .front();
    v.tracked = owner
                    .exec(
                        "insert into public.products (category_id, name, description, price, "
                        "tax_rate, department, track_stock, current_stock, unit) values ($1, "
                        "'Bira', '', 80, 20, 'Bar', true, 1e9, 'Adet') returning id",
                        {category})
                    .front();
    v.untracked = owner
                      .exec(
                          "insert into public.products (category_id, name, description, price, "
                          "tax_rate, department, track_stock, current_stock, unit) values ($1, "
                          "'Kebap', '', 50, 10, 'Kitchen', false, 0, 'Adet') returning id",
                          {category})
                      .front();
    // The casts fix the argument types, since every parameter is sent as untyped text.
    const std::string send_sql =
        "select public.send_order($1::text, $2::jsonb, $3::text, $4::text)";
    const std::string close_sql =
        "select public.close_order($1::text, $2::double precision, $3::double precision, "
        "$4::jsonb, $5::jsonb)";
    const auto items = items_json(v.tracked, v.untracked);
    v.bills.resize(static_cast<std::size_t>(o.clients));
    // The same split as the local venue: the first `clients` tables for sends, the rest
    // round-robin as bills.
    for (int i = 0; i < o.clients * (1 + o.closes); ++i) {
        auto table = owner
                         .exec(
                             "insert into public.tables (area_id, name, capacity, type, status) "
                             "values ($1, $2, 4, 'Table', 'Empty') returning id",
                             {area, "T" + std::to_string(i)})
                         .front();
        if (i < o.clients) {
            v.send_tables.push_back(table);
            continue;
        }
        // Opens each bill through call, the same transaction path as the timed sends, with a null
        // third argument and "desktop" as the source; the result is the order id.
        const auto order = owner.call(claims, send_sql, {table, items, std::nullopt, "desktop"});
        json::array ids;
        for (const auto& id :
             owner.exec("select id from public.order_items where order_id = $1 order by created_at",
                        {order})) {
            ids.push_back(json::string(id));
        }
        v.bills[static_cast<std::size_t>((i - o.clients) % o.clients)].push_back(
            {order, std::move(ids)});
    }

    // One connection per client, so each thread uses only its own.
    std::vector<std::unique_ptr<Pg>> clients;
    for (int c = 0; c < o.clients; ++c) clients.push_back(std::make_unique<Pg>(o.pg));
    PgResult r;
    r.send = measure(o.clients, o.sends, [&](int c, int) {
        clients[static_cast<std::size_t>(c)]->call(
            claims, send_sql,
            {v.send_tables[static_cast<std::size_t>(c)], items, std::nullopt, "desktop"});
    });
    r.close = measure(o.clients, o.closes, [&](int c, int i) {
        const auto& [order, ids] =
            v.bills[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)];
        const auto payments =
            R"([{"method":"Cash","amount":100},{"method":"CreditCard","amount":107.9}])";
        clients[static_cast<std::size_t>(c)]->call(
            claims, close_sql, {order, "10", "10", payments, json::serialize(ids)});
    });
    return r;
}

// Prints p50, p99 and calls/s for send_order, then the same three for close_order, matching the
// header columns in main.
void row(const char* name, const Figures& send, const Figures& close) {
    std::printf("  %-34s %8.2f %8.2f %9.0f   %8.2f %8.2f %9.0f\n", name, send.p50_ms, send.p99_ms,
                send.per_second, close.p50_ms, close.p99_ms, close.per_second);
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    std::printf("operations under %d concurrent clients (%d sends and %d closes each)\n", o.clients,
                o.sends, o.closes);
    std::printf("  %-34s %26s   %26s\n", "", "send_order", "close_order");
    std::printf("  %-34s %8s %8s %9s   %8s %8s %9s\n", "", "p50 ms", "p99 ms", "calls/s", "p50 ms",
                "p99 ms", "calls/s");
    // The local rounds always run; PostgreSQL runs only when --pg is given.
    const auto local = bench_local(o);
    row("local service, HTTP + SQLite", local.send_http, local.close_http);
    row("local store in-process (no HTTP)", local.send_store, local.close_store);
    if (o.pg.empty()) {
        std::printf("  (no --pg: PostgreSQL skipped)\n");
        return 0;
    }
    const auto pg = bench_pg(o);
    row("PostgreSQL 15 functions, libpq", pg.send, pg.close);
    return 0;
}
