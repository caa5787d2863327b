#include <gtest/gtest.h>

#include "store/json_rows.hpp"
#include "store/store.hpp"
#include "store/test_folder.hpp"

namespace lunavera::store {
namespace {

using lunavera::testing::TestFolder;
using Clock = std::chrono::steady_clock;

std::string one_text(Connection& db, const std::string& sql) {
    auto stmt = db.prepare(sql);
    if (!stmt.step() || stmt.is_null(0)) return "NULL";
    return stmt.column_text(0);
}

int failure_code(Connection& db, const std::string& sql) {
    try {
        one_text(db, sql);
    } catch (const SqliteError& error) {
        return error.code();
    }
    return SQLITE_OK;
}

// Counts without end unless something stops it.
constexpr const char* kEndless =
    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT count(*) FROM n";
// 300 arrays of 300 rows each embedded in an outer array: an answer of 897,514 bytes, built
// from as many bytes of inner arrays again.
constexpr const char* kNested =
    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 300) "
    "SELECT json_rows(json_object('a', json((SELECT json_rows(json_object('b', m.x + n.x)) "
    "FROM n AS m)))) FROM n";

// json_rows builds what json_group_array builds from the same JSON values and NULLs.
TEST(JsonRows, BuildsWhatJsonGroupArrayBuilds) {
    TestFolder folder;
    Store store(folder.path() / "db");
    store.read([](Connection& db) {
        for (const std::string rows :
             {"SELECT json_object('a', 1, 'b', 'x') AS v UNION ALL SELECT NULL",
              "SELECT json_array(1, 2) AS v", "SELECT json_object() AS v WHERE 0"}) {
            EXPECT_EQ(one_text(db, "SELECT json_rows(json(v)) FROM (" + rows + ")"),
                      one_text(db, "SELECT json_group_array(json(v)) FROM (" + rows + ")"))
                << rows;
        }
        // Embedded in an object it stays JSON, not a quoted string.
        EXPECT_EQ(one_text(db, "SELECT json_object('k', json_rows(json_object('a', 1)))"),
                  R"({"k":[{"a":1}]})");
        EXPECT_EQ(failure_code(db, "SELECT json_rows('plain text')"), SQLITE_ERROR);
    });
}

TEST(StatementBounds, StopAStatementPastItsDeadline) {
    TestFolder folder;
    Store store(folder.path() / "db");
    store.read([](Connection& db) {
        {
            StatementBounds bounds(db, Clock::now() + std::chrono::milliseconds(50), 1 << 20);
            EXPECT_EQ(failure_code(db, kEndless), SQLITE_INTERRUPT);
        }
        // Gone with the bounds: the connection runs as before.
        EXPECT_EQ(one_text(db, "SELECT 42"), "42");
    });
}

// Every byte that json_rows adds at any depth counts, so a statement that embeds rows within
// rows stops before it has built more than the bound, even when its answer would be smaller.
TEST(StatementBounds, StopAStatementThatBuildsTooMuch) {
    TestFolder folder;
    Store store(folder.path() / "db");
    store.read([](Connection& db) {
        const auto later = Clock::now() + std::chrono::minutes(1);
        {
            StatementBounds bounds(db, later, 2 << 20);
            EXPECT_EQ(one_text(db, kNested).size(), 897'514u);
        }
        {
            StatementBounds bounds(db, later, 1 << 20);
            EXPECT_EQ(failure_code(db, kNested), SQLITE_TOOBIG);
            EXPECT_EQ(failure_code(db, "SELECT zeroblob(2000000)"), SQLITE_TOOBIG);
        }
        EXPECT_EQ(one_text(db, kNested).size(), 897'514u);
    });
}

}  // namespace
}  // namespace lunavera::store
