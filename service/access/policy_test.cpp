/*
 * Tests the access policy with tables of cases: each case builds a caller for a role (or the
 * anonymous key), asks check, may_call or may_upload, and compares the answer with the expected
 * one. The cases cover both rights that must pass and requests that must be refused, such as a
 * column outside a column-limited grant, so a change to the grant matrix that widens or narrows
 * access fails here. The caller helper builds every AuthContext, and every signed-in caller gets
 * the same user id.
 */
#include "access/policy.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lunavera::access {
namespace {

using auth::StaffRole;

// `std::nullopt` role stands for the anonymous key.
auth::AuthContext caller(std::optional<StaffRole> role) {
    // A default AuthContext is the anonymous principal, so returning it unchanged makes bit_of
    // yield 0 and every check refuse.
    auth::AuthContext who;
    if (!role) return who;
    // Setting kind to user is what makes is_user true; bit_of ignores the role of a non-user
    // context.
    who.kind = auth::Principal::user;
    who.user_id = "u-1";
    who.role = *role;
    return who;
}

// Each row is one call to check, so the expected value covers the whole grant search, including
// the column test and the choice among several grants for the same table.
TEST(Policy, TableRights) {
    struct Case {
        std::optional<StaffRole> role;
        const char* table;
        Action action;
        // The columns written, or those a read shows, filters and orders by; an empty list passes
        // any column-limited grant.
        std::vector<std::string> columns;
        bool allowed;
    };
    using R = StaffRole;
    // Worked cases: waiter updating tables with {"status","name"} fails because the kStaff grant
    // lists only status and the full update grant is admin only; kitchen reading customers with
    // {"id","phone"} fails because its only grant lists id and full_name; cashier reading
    // {"phone","total_spent"} passes through the kDesk grant, whose empty column list covers every
    // column.
    const Case cases[] = {
        // the anonymous key reaches no table
        {std::nullopt, "areas", Action::select, {}, false},
        {std::nullopt, "profiles", Action::select, {}, false},
        {std::nullopt, "settings", Action::select, {}, false},
        // an account without a staff role sees only its own profile and the roles
        {R::none, "profiles", Action::select, {}, true},
        {R::none, "roles", Action::select, {}, true},
        {R::none, "orders", Action::select, {}, false},
        {R::none, "tables", Action::update, {"status"}, false},
        // reads
        {R::kitchen, "order_items", Action::select, {}, true},
        {R::bar, "end_of_day_reports", Action::select, {}, true},
        {R::waiter, "reservations", Action::select, {}, true},
        {R::kitchen, "reservations", Action::select, {}, false},
        {R::waiter, "settings", Action::select, {}, false},
        {R::cashier, "settings", Action::select, {}, true},
        {R::cashier, "audit_logs", Action::select, {}, false},
        {R::admin, "stock_movements", Action::select, {}, true},
        // the order screen picks a customer by name; only the desk sees the rest
        {R::waiter, "customers", Action::select, {"id", "full_name"}, true},
        {R::kitchen, "customers", Action::select, {"id", "phone"}, false},
        {R::cashier, "customers", Action::select, {"phone", "total_spent"}, true},
        // administration writes
        {R::admin, "areas", Action::insert, {"name", "type"}, true},
        {R::waiter, "areas", Action::insert, {"name"}, false},
        {R::admin, "products", Action::update, {"is_active"}, true},
        {R::cashier, "products", Action::update, {"current_stock"}, false},
        {R::admin, "settings", Action::update, {"currency"}, true},
        {R::cashier, "categories", Action::update, {"name"}, false},
        // tables: every column for admin, only the status for the floor
        {R::admin, "tables", Action::update, {"name", "capacity"}, true},
        {R::waiter, "tables", Action::update, {"status"}, true},
        {R::waiter, "tables", Action::update, {"status", "name"}, false},
        {R::kitchen, "tables", Action::insert, {"name"}, false},
        // item statuses
        {R::kitchen, "order_items", Action::update, {"status"}, true},
        {R::bar, "order_items", Action::update, {"status"}, true},
        {R::kitchen, "order_items", Action::update, {"quantity"}, false},
        {R::kitchen, "order_items", Action::insert, {"status"}, false},
        // day close; an order's status and the reports change only through the operations
        {R::cashier, "orders", Action::update, {"status"}, false},
        {R::admin, "orders", Action::update, {"status"}, false},
        {R::admin, "orders", Action::update, {"total_amount"}, false},
        {R::cashier, "end_of_day_reports", Action::insert, {"total_revenue"}, false},
        {R::admin, "end_of_day_reports", Action::insert, {}, false},
        {R::admin, "end_of_day_reports", Action::update, {"business_day_end"}, false},
        {R::cashier, "end_of_day_reports", Action::remove, {}, false},
        // customers and reservations
        {R::cashier, "customers", Action::insert, {"full_name", "tag"}, true},
        {R::cashier, "customers", Action::update, {"total_spent"}, false},
        {R::waiter, "customers", Action::remove, {}, false},
        {R::waiter, "reservations", Action::remove, {}, true},
        {R::kitchen, "reservations", Action::insert, {"customer_name"}, false},
        // nobody writes profiles or roles, nor the rows the operations write
        {R::admin, "profiles", Action::update, {"full_name"}, false},
        {R::admin, "roles", Action::insert, {"name"}, false},
        {R::admin, "payments", Action::insert, {"amount"}, false},
        {R::admin, "audit_logs", Action::insert, {"action"}, false},
        {R::admin, "orders", Action::remove, {}, false},
    };
    // EXPECT rather than ASSERT keeps the loop going after a failure; the streamed role, action
    // and table name the failing row.
    for (const auto& c : cases) {
        Decision d = check(caller(c.role), c.table, c.action, c.columns);
        EXPECT_EQ(d.allowed, c.allowed) << (c.role ? auth::to_string(*c.role) : "anon") << " "
                                        << to_string(c.action) << " " << c.table;
    }
}

// A none-role caller matches only the own_profile grant, so that is the rows it gets; a waiter
// matches the kStaff grant with Rows::all, which check returns at once.
TEST(Policy, OwnProfileRowsOnlyForAnAccountWithoutStaffRole) {
    // No column list is passed, so check uses its default empty list.
    EXPECT_EQ(check(caller(StaffRole::none), "profiles", Action::select).rows, Rows::own_profile);
    EXPECT_EQ(check(caller(StaffRole::waiter), "profiles", Action::select).rows, Rows::all);
}

// Operations and uploads go through the name lists: a name absent from the list refuses even an
// admin, and the kNone bit appears in no entry, so a none-role account is refused like the
// anonymous key.
TEST(Policy, OperationsAndUploads) {
    struct Case {
        std::optional<StaffRole> role;
        const char* operation;
        bool allowed;
    };
    using R = StaffRole;
    // For example kitchen on send_order passes because kStaff includes kKitchen, while waiter on
    // close_order fails because kDesk holds only admin and cashier.
    const Case cases[] = {
        {R::waiter, "send_order", true},
        {R::kitchen, "send_order", true},
        {R::none, "send_order", false},
        {std::nullopt, "send_order", false},
        {R::cashier, "close_order", true},
        {R::admin, "close_order", true},
        {R::waiter, "close_order", false},
        {R::bar, "request_bill", true},
        {R::none, "request_bill", false},
        {std::nullopt, "request_bill", false},
        {R::admin, "record_stock_movement", true},
        {R::cashier, "record_stock_movement", false},
        {R::cashier, "close_business_day", true},
        {R::admin, "close_business_day", true},
        {R::waiter, "close_business_day", false},
        {R::kitchen, "close_business_day", false},
        {R::admin, "drop_everything", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(may_call(caller(c.role), c.operation), c.allowed) << c.operation;
    }
    // Only the logos bucket is listed, and only for admin, so every other role, the anonymous key
    // and any other bucket name are refused.
    EXPECT_TRUE(may_upload(caller(StaffRole::admin), "logos"));
    EXPECT_FALSE(may_upload(caller(StaffRole::waiter), "logos"));
    EXPECT_FALSE(may_upload(caller(std::nullopt), "logos"));
    EXPECT_FALSE(may_upload(caller(StaffRole::none), "logos"));
    EXPECT_FALSE(may_upload(caller(StaffRole::admin), "other"));
}

}  // namespace
}  // namespace lunavera::access
