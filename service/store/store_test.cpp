/*
 * Exercises the Store against a real database file in a throwaway folder: schema creation and
 * migration bookkeeping, the values the store fills in on insert, constraint refusals, and the
 * change feed that subscribers receive. The helpers build SQL as text and run it inside
 * store.write or store.read. Each of these hands the callable a Connection and passes its return
 * value back. make_venue seeds the rows most tests need, and the change-feed tests depend on its
 * exact inserts: from it they expect only a table insert and a product insert.
 */
#include "store/store.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "store/catalogue.hpp"
#include "store/migrations.hpp"
#include "store/test_folder.hpp"
#include "store/timestamp.hpp"

namespace lunavera::store {
namespace {

using lunavera::testing::TestFolder;

// Builds a user principal for a given profile id; the report test passes it to write so that
// closed_by can be checked against that id.
auth::AuthContext user(std::string id) {
    auth::AuthContext who;
    who.kind = auth::Principal::user;
    who.user_id = std::move(id);
    return who;
}

// Steps the statement once and returns the first column as text. It returns the literal string
// "NULL" both when no row comes back and when the value is SQL NULL, so callers cannot tell those
// two apart.
std::string one_text(Connection& db, const std::string& sql) {
    auto stmt = db.prepare(sql);
    if (!stmt.step() || stmt.is_null(0)) return "NULL";
    return stmt.column_text(0);
}

// Appends " RETURNING id", so the given SQL must be a single INSERT with no trailing semicolon. It
// runs as the anonymous principal and returns the id the store assigned, which is how tests learn
// the generated ids.
std::string insert_id(Store& store, const std::string& sql) {
    return store.write(auth::AuthContext::anonymous(),
                       [&](Connection& db) { return one_text(db, sql + " RETURNING id"); });
}

// A venue of one area, one table, one product and one profile.
struct Venue {
    // Ids of the seeded rows as text, spliced into later SQL by the tests.
    std::string area, table, product, profile;
};

// Inserts in dependency order: the area goes in before the table that references it. The profile
// gets a fixed id, so it goes through exec rather than insert_id. Its role_id is looked up by
// name, which relies on the migrations having seeded a cashier role.
Venue make_venue(Store& store) {
    Venue v;
    v.area = insert_id(store, "INSERT INTO areas(name, type, sort_order) VALUES ('A', 'Bar', 1)");
    v.table =
        insert_id(store, "INSERT INTO tables(area_id, name, capacity, type, status) VALUES ('" +
                             v.area + "', 'T1', 4, 'Table', 'Empty')");
    v.product = insert_id(store,
                          "INSERT INTO products(name, price, tax_rate, department, track_stock, "
                          "current_stock) VALUES ('Tea', 30, 10, 'Bar', 0, 0)");
    v.profile = "11111111-2222-4333-8444-555555555555";
    store.write(auth::AuthContext::anonymous(), [&](Connection& db) {
        db.exec("INSERT INTO profiles(id, full_name, role, role_id) VALUES ('" + v.profile +
                "', 'Ayşe', 'cashier', (SELECT id FROM roles WHERE name = 'cashier'))");
    });
    return v;
}

// Opens and closes the store, then reopens it; the reopen must not run the migrations again, so
// _migrations lists each number once. A separate raw Connection then calls apply_migrations
// directly and expects zero applied. Foreign keys are switched on first, as the store's own
// connections have them.
TEST(Store, MigrationsApplyOnceAndAreRecorded) {
    TestFolder folder;
    const auto file = folder.path() / "db";
    { Store store(file); }
    Store store(file);
    const auto recorded = store.read([](Connection& db) {
        return one_text(db, "SELECT group_concat(number) FROM _migrations ORDER BY number");
    });
    EXPECT_EQ(recorded, "1,2,3,4,5");
    Connection again(file);
    again.exec("PRAGMA foreign_keys=ON");
    EXPECT_EQ(apply_migrations(again), 0);
    // Journal mode is kept in the file itself, so this raw connection, which never set it, still
    // reads wal.
    EXPECT_EQ(one_text(again, "PRAGMA journal_mode"), "wal");
    store.read([](Connection& db) {
        EXPECT_EQ(one_text(db, "PRAGMA foreign_keys"), "1");
        EXPECT_EQ(one_text(db, "PRAGMA synchronous"), "2");  // FULL
        EXPECT_EQ(
            one_text(db, "SELECT group_concat(name) FROM (SELECT name FROM roles ORDER BY name)"),
            "admin,bar,cashier,kitchen,waiter");
    });
}

// Compares the live schema with every catalogue table, column by column in declaration order: the
// name, NOT NULL against !nullable, and the primary-key column. It then checks foreign keys by
// source column, then the trigger count. An extra live column trips ASSERT_LT, and a missing one
// trips the final index check.
TEST(Store, SchemaIsExactlyTheCatalogue) {
    TestFolder folder;
    Store store(folder.path() / "db");
    store.read([](Connection& db) {
        for (const auto& table : tables()) {
            const std::string name(table.name);
            auto info = db.prepare("SELECT name, \"notnull\", pk FROM pragma_table_info(?)");
            info.bind(1, name);
            std::size_t index = 0;
            while (info.step()) {
                ASSERT_LT(index, table.columns.size()) << name;
                const auto& column = table.columns[index++];
                EXPECT_EQ(info.column_text(0), column.name) << name;
                EXPECT_EQ(info.column_int(1) != 0, !column.nullable) << name << "." << column.name;
                EXPECT_EQ(info.column_int(2) != 0, column.name == table.primary_key)
                    << name << "." << column.name;
            }
            EXPECT_EQ(index, table.columns.size()) << name;

            auto keys = db.prepare(
                "SELECT \"from\", \"table\", \"to\" FROM pragma_foreign_key_list(?) ORDER BY "
                "\"from\"");
            keys.bind(1, name);
            std::size_t key_count = 0;
            while (keys.step()) {
                ++key_count;
                // A foreign key that the catalogue does not list for this source column yields
                // nullptr and fails here, before the count below.
                const auto* key = table.foreign_key_on(keys.column_view(0));
                ASSERT_NE(key, nullptr) << name << "." << keys.column_text(0);
                EXPECT_EQ(keys.column_text(1), key->target_table);
                EXPECT_EQ(keys.column_text(2), key->target_column);
            }
            EXPECT_EQ(key_count, table.foreign_keys.size()) << name;

            auto triggers = db.prepare(
                "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?");
            triggers.bind(1, name);
            triggers.step();
            // Published tables must carry exactly three triggers and unpublished ones none, tying
            // the database to the catalogue's published flag.
            EXPECT_EQ(triggers.column_int(0), table.published ? 3 : 0) << name;
        }
    });
    // Pins the catalogue at fifteen tables, so adding or removing one also means updating this
    // test.
    EXPECT_EQ(tables().size(), 15u);
}

// Checks what the store supplies when the SQL leaves it out. Ids are version-4 UUIDs that differ
// per row, and created_at is already in canonical form. Column defaults are applied. An end-of-day
// report gets closed_by from the principal given to write and a non-null report_date.
TEST(Store, ServiceFillsIdsTimesDefaultsAndTheClosingUser) {
    TestFolder folder;
    Store store(folder.path() / "db");
    const auto venue = make_venue(store);
    // Lowercase hex only, with version digit 4 and a variant digit of 8, 9, a or b.
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    EXPECT_TRUE(std::regex_match(venue.area, uuid)) << venue.area;
    EXPECT_NE(venue.area, venue.table);

    const auto order =
        insert_id(store, "INSERT INTO orders(table_id, waiter_id, status) VALUES ('" + venue.table +
                             "', '" + venue.profile + "', 'Open')");
    store.read([&](Connection& db) {
        const auto created =
            one_text(db, "SELECT created_at FROM orders WHERE id = '" + order + "'");
        // normalize_timestamp returns an optional, so equality with the stored text holds only if
        // that text parses and is already canonical.
        EXPECT_EQ(normalize_timestamp(created), created);  // stored in the canonical form
        // total_amount is expected to stay NULL; coalesce makes that visible, because one_text
        // would print "NULL" for a missing row too.
        EXPECT_EQ(one_text(db, "SELECT coalesce(total_amount, 'empty') FROM orders"), "empty");
        // make_venue never named is_active, so the 1 must come from the column's default.
        EXPECT_EQ(one_text(db, "SELECT is_active FROM tables"), "1");
    });
    const auto customer =
        insert_id(store, "INSERT INTO customers(full_name, tag) VALUES ('C', '')");
    store.read([&](Connection& db) {
        // "0.0" means the default is stored as a real zero, not the integer 0.
        EXPECT_EQ(one_text(db, "SELECT total_spent FROM customers WHERE id = '" + customer + "'"),
                  "0.0");
    });

    const auto report = store.write(user(venue.profile), [](Connection& db) {
        return one_text(db,
                        "INSERT INTO end_of_day_reports(total_revenue, cash_total, card_total, "
                        "transfer_total) VALUES (0, 0, 0, 0) RETURNING closed_by || ' ' || "
                        "(report_date IS NOT NULL)");
    });
    EXPECT_EQ(report, venue.profile + " 1");
}

// A table may hold at most one Open order. A second Open insert fails with the unique-constraint
// code, a Closed order on the same table is accepted, and once the first order is closed a new
// Open one goes in.
TEST(Store, OneOpenOrderPerTable) {
    TestFolder folder;
    Store store(folder.path() / "db");
    const auto venue = make_venue(store);
    const std::string open =
        "INSERT INTO orders(table_id, status) VALUES ('" + venue.table + "', 'Open')";
    const auto first = insert_id(store, open);
    try {
        insert_id(store, open);
        FAIL() << "a second open order was stored";
    } catch (const SqliteError& error) {
        EXPECT_EQ(error.extended_code(), SQLITE_CONSTRAINT_UNIQUE);
    }
    insert_id(store,
              "INSERT INTO orders(table_id, status) VALUES ('" + venue.table + "', 'Closed')");
    store.write(auth::AuthContext::anonymous(), [&](Connection& db) {
        db.exec("UPDATE orders SET status = 'Closed' WHERE id = '" + first + "'");
    });
    EXPECT_NO_THROW(insert_id(store, open));
}

// Each case runs in its own write, so one refusal cannot roll back another. The extended result
// code must match, not just SQLITE_CONSTRAINT. DATATYPE is the code SQLite raises for STRICT
// tables.
TEST(Store, ConstraintsRefuseBadRows) {
    TestFolder folder;
    Store store(folder.path() / "db");
    const auto venue = make_venue(store);
    struct Case {
        const char* name;
        std::string sql;
        int expected;
    };
    const Case cases[] = {
        {"status outside its enumeration", "UPDATE tables SET status = 'Dirty'",
         SQLITE_CONSTRAINT_CHECK},
        {"link to no row", "INSERT INTO tables(area_id, capacity) VALUES ('nope', 2)",
         SQLITE_CONSTRAINT_FOREIGNKEY},
        {"never-empty column left empty", "INSERT INTO areas(name) VALUES ('x')",
         SQLITE_CONSTRAINT_NOTNULL},
        {"quantity below one",
         "INSERT INTO order_items(product_id, quantity, total_price) VALUES ('" + venue.product +
             "', 0, 0)",
         SQLITE_CONSTRAINT_CHECK},
        {"text in a number column", "UPDATE products SET price = 'cheap'",
         SQLITE_CONSTRAINT_DATATYPE},
    };
    for (const auto& c : cases) {
        try {
            store.write(auth::AuthContext::anonymous(), [&](Connection& db) { db.exec(c.sql); });
            // ADD_FAILURE rather than FAIL, so the loop still runs the remaining cases.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const SqliteError& error) {
            EXPECT_EQ(error.extended_code(), c.expected) << c.name << ": " << error.what();
        }
    }
}

// With consume_changes on, subscribers receive one Change per committed row change of a published
// table, in commit order. The areas rename produces nothing because areas is unpublished. The
// second write throws inside its callable, so its update rolls back and is never delivered.
TEST(Store, ChangeFeedHandsOnCommittedChangesInCommitOrder) {
    TestFolder folder;
    Store store(folder.path() / "db", {.consume_changes = true});
    std::vector<Change> seen;
    store.subscribe([&](const Change& change) { seen.push_back(change); });
    const auto venue = make_venue(store);  // a table and a product: two inserts
    store.write(auth::AuthContext::anonymous(), [&](Connection& db) {
        db.exec("UPDATE tables SET status = 'Occupied' WHERE id = '" + venue.table + "'");
        db.exec("INSERT INTO orders(table_id, status) VALUES ('" + venue.table + "', 'Open')");
        db.exec("DELETE FROM products WHERE id = '" + venue.product + "'");
        db.exec("UPDATE areas SET name = 'B'");  // not published
    });
    try {
        store.write(auth::AuthContext::anonymous(), [&](Connection& db) {
            db.exec("UPDATE tables SET status = 'Empty'");
            throw std::runtime_error("rolled back");
        });
    } catch (const std::runtime_error&) {
    }

    std::vector<std::string> order;
    for (const auto& change : seen) order.push_back(change.table + " " + change.type);
    EXPECT_EQ(order, (std::vector<std::string>{"tables INSERT", "products INSERT", "tables UPDATE",
                                               "orders INSERT", "products DELETE"}));
    // Change ids must rise strictly from one change to the next; two equal ids fail.
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1].id, seen[i].id);

    // seen[2] is the tables UPDATE: record holds the new row and old_record the previous one.
    // Values keep their types, with is_active as a bool and capacity as an integer.
    const auto& update = seen[2];
    EXPECT_EQ(update.record.at("status").as_string(), "Occupied");
    EXPECT_EQ(update.old_record.at("status").as_string(), "Empty");
    EXPECT_EQ(update.record.at("is_active").as_bool(), true);
    EXPECT_EQ(update.record.at("capacity").as_int64(), 4);
    // An INSERT has no old row and a DELETE no new row, so those maps are empty; a column left out
    // of the insert arrives as null.
    EXPECT_TRUE(seen[3].record.at("total_amount").is_null());
    EXPECT_TRUE(seen[3].old_record.empty());
    EXPECT_TRUE(seen[4].record.empty());
    EXPECT_EQ(seen[4].old_record.at("name").as_string(), "Tea");
    EXPECT_EQ(seen[4].old_record.at("track_stock").as_bool(), false);
}

// A second Store on the same file, without consume_changes, commits the seed rows. The serving
// store delivers nothing until poll_external_changes picks them up, and a second poll with no new
// commits adds nothing.
TEST(Store, ChangesCommittedByAnotherProcessReachTheServingOne) {
    TestFolder folder;
    const auto file = folder.path() / "db";
    Store serving(file, {.consume_changes = true});
    Store command_line(file);
    std::vector<std::string> seen;
    serving.subscribe(
        [&](const Change& change) { seen.push_back(change.table + " " + change.type); });
    make_venue(command_line);
    EXPECT_TRUE(seen.empty());
    serving.poll_external_changes();
    EXPECT_EQ(seen, (std::vector<std::string>{"tables INSERT", "products INSERT"}));
    serving.poll_external_changes();  // nothing new
    EXPECT_EQ(seen.size(), 2u);
}

// The first write inserts a valid area, then one without sort_order that fails NOT NULL. The whole
// write rolls back, so the count stays 0 even though the first insert succeeded on its own. A
// later successful write is visible to the next read.
TEST(Store, ReadsSeeCommittedWritesAndFailedWritesLeaveNothing) {
    TestFolder folder;
    Store store(folder.path() / "db");
    EXPECT_THROW(store.write(auth::AuthContext::anonymous(),
                             [](Connection& db) {
                                 db.exec("INSERT INTO areas(name, sort_order) VALUES ('x', 1)");
                                 db.exec("INSERT INTO areas(name) VALUES ('no sort order')");
                             }),
                 SqliteError);
    EXPECT_EQ(store.read([](Connection& db) { return one_text(db, "SELECT count(*) FROM areas"); }),
              "0");
    insert_id(store, "INSERT INTO areas(name, sort_order) VALUES ('x', 1)");
    EXPECT_EQ(store.read([](Connection& db) { return one_text(db, "SELECT count(*) FROM areas"); }),
              "1");
}

}  // namespace
}  // namespace lunavera::store
