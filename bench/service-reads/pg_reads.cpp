// The reference side: PostgreSQL computes one read's JSON (json_agg over the same rows) for
// N connections in parallel through libpq, for a fixed time; prints throughput and latency.
//
// Usage: lunavera_bench_pg_reads CONNINFO SQL_FILE CONNECTIONS SECONDS

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// These deleters let unique_ptr close the connection and free each result on every return path of
// run, including the early error returns.
struct ConnectionDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using ConnectionPtr = std::unique_ptr<PGconn, ConnectionDeleter>;
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// Holds the results of one thread. Each thread writes only its own Worker, and main reads them
// after join, so no locking is needed.
struct Worker {
    std::vector<double> latencies_ms;
    std::size_t bytes = 0;
    std::string error;
};

// Connects and prepares the statement as "read" before waiting on start, then executes it back to
// back until end, timing each call. The first failure stores its message in out.error and ends the
// thread.
void run(const std::string& conninfo, const std::string& sql, Clock::time_point end,
         std::atomic<bool>& start, Worker& out) {
    ConnectionPtr c(PQconnectdb(conninfo.c_str()));
    if (PQstatus(c.get()) != CONNECTION_OK) {
        out.error = PQerrorMessage(c.get());
        return;
    }
    ResultPtr prepared(PQprepare(c.get(), "read", sql.c_str(), 0, nullptr));
    if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
        out.error = PQresultErrorMessage(prepared.get());
        return;
    }
    while (!start.load()) std::this_thread::yield();
    while (Clock::now() < end) {
        auto t0 = Clock::now();
        ResultPtr r(PQexecPrepared(c.get(), "read", 0, nullptr, nullptr, nullptr, 0));
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
            out.error = PQresultErrorMessage(r.get());
            return;
        }
        // The client receives the JSON text, as an HTTP client would receive the body.
        out.bytes = static_cast<std::size_t>(PQgetlength(r.get(), 0, 0));
        out.latencies_ms.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: lunavera_bench_pg_reads CONNINFO SQL_FILE CONNECTIONS SECONDS\n";
        return 2;
    }
    std::ifstream file(argv[2]);
    std::stringstream text;
    text << file.rdbuf();
    const int connections = std::stoi(argv[3]);
    const int seconds = std::stoi(argv[4]);
    std::vector<Worker> workers(static_cast<std::size_t>(connections));
    std::vector<std::thread> threads;
    std::atomic<bool> start{false};
    // Connections and preparation happen before the clock starts.
    const auto end = Clock::now() + std::chrono::seconds(seconds + 1);
    for (auto& w : workers) {
        threads.emplace_back(run, std::string(argv[1]), text.str(), end, std::ref(start),
                             std::ref(w));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto t0 = Clock::now();
    start = true;
    for (auto& t : threads) t.join();
    // Measured from the start signal to the last join, so it also covers the request each thread
    // had in flight at end.
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    std::vector<double> all;
    std::size_t bytes = 0;
    for (const auto& w : workers) {
        // A single failed worker discards all results and makes the program exit with 1.
        if (!w.error.empty()) {
            std::cerr << "postgres: " << w.error << "\n";
            return 1;
        }
        all.insert(all.end(), w.latencies_ms.begin(), w.latencies_ms.end());
        // Reports the largest body seen among the workers.
        bytes = std::max(bytes, w.bytes);
    }
    std::sort(all.begin(), all.end());
    // Picks by nearest rank from the sorted latencies: with 1000 samples, p 0.99 takes index 990
    // and p 0.5 takes index 500; with no samples the result is 0.
    auto pct = [&](double p) {
        return all.empty()
                   ? 0.0
                   : all[std::min(all.size() - 1, static_cast<std::size_t>(p * all.size()))];
    };
    // One line: requests/s p50_ms p99_ms bytes
    std::cout << static_cast<double>(all.size()) / elapsed << " " << pct(0.50) << " " << pct(0.99)
              << " " << bytes << "\n";
    return 0;
}
