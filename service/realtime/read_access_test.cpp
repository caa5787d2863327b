/*
 * Checks read_access against a table of callers, tables and rows. Each case builds the reader for
 * one caller and asks whether one row of one table may go out, expecting the same answer a REST
 * read of every column would give.
 */
#include "realtime/read_access.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

namespace lunavera::realtime {
namespace {

// A signed-in user with the fixed ids "u1" and "s1", so the row whose id is "u1" is the caller's
// own.
auth::AuthContext user(auth::StaffRole role) {
    auth::AuthContext who;
    who.kind = auth::Principal::user;
    who.user_id = "u1";
    who.session_id = "s1";
    who.role = role;
    return who;
}

TEST(RealtimeReadAccess, ARowGoesOutOnlyWhereAReadOfEveryColumnWould) {
    using auth::StaffRole;
    const auto own = boost::json::parse(R"({"id":"u1","full_name":"Ben"})").as_object();
    const auto other = boost::json::parse(R"({"id":"u2","full_name":"O"})").as_object();
    struct Case {
        auth::AuthContext who;
        const char* table;
        const boost::json::object& row;
        bool readable;
    } cases[] = {
        {user(StaffRole::kitchen), "order_items", other, true},
        {user(StaffRole::cashier), "customers", other, true},
        // a grant of some columns only (the order screen's customer names) is not enough
        {user(StaffRole::waiter), "customers", other, false},
        {user(StaffRole::bar), "customers", other, false},
        // a grant of the caller's own row only
        {user(StaffRole::none), "profiles", own, true},
        {user(StaffRole::none), "profiles", other, false},
        {user(StaffRole::none), "orders", other, false},
        {auth::AuthContext::anonymous(), "tables", other, false},
        {user(StaffRole::admin), "no_such_table", other, false},
    };
    // Each case builds a fresh reader from its own caller, so no case depends on another.
    for (const auto& c : cases) {
        EXPECT_EQ(read_access(c.who)(c.table, c.row), c.readable)
            << c.table << " as " << auth::to_string(c.who.role);
    }
}

}  // namespace
}  // namespace lunavera::realtime
